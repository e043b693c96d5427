#pragma once

// Serial line parameters. -1 means "not set"; the numbers are what the
// settings hash of a port stores.
namespace PortSystem {

enum BaudRate : int {
    Baud1200 = 1200,
    Baud2400 = 2400,
    Baud4800 = 4800,
    Baud9600 = 9600,
    Baud19200 = 19200,
    Baud38400 = 38400,
    Baud57600 = 57600,
    Baud115200 = 115200,
    BaudRateNotSet = -1
};

enum DataBits : int {
    Data5 = 5,
    Data6 = 6,
    Data7 = 7,
    Data8 = 8,
    DataBitsNotSet = -1
};

enum Parity : int {
    NoParity = 0,
    OddParity = 1,
    EvenParity = 2,
    MarkParity = 3,
    SpaceParity = 4,
    ParityNotSet = -1
};

enum StopBits : int {
    OneStop = 1,
    TwoStop = 2,
    OneAndHalfStop = 15,
    StopBitsNotSet = -1
};

enum Flow : int {
    NoFlowControl = 0,
    HardwareControl = 1,
    SoftwareControl = 2,
    FlowNotSet = -1
};

} // namespace PortSystem
