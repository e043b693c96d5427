/* The standard look: light frames, blue main buttons. */
QWidget {
    font-size: 14px;
    color: rgb(40, 40, 40);
}
#BaseWidget {
    background-color: rgb(250, 250, 250);
    border: 1px solid rgb(200, 200, 200);
    border-radius: 4px;
}
QPushButton {
    min-height: 32px;
    padding: 0 16px;
    border: none;
    border-radius: 3px;
    color: white;
    background-color: rgb(33, 118, 199);
}
QPushButton:disabled {
    background-color: rgb(170, 180, 190);
}
/* The button Enter or Space would press. */
QPushButton:focus {
    border: 2px solid rgb(255, 170, 0);
}
QLineEdit, QComboBox {
    min-height: 28px;
    border: 1px solid rgb(190, 190, 190);
    border-radius: 3px;
    padding: 0 6px;
    background-color: white;
}
