/* Flat tiles with square corners. */
QWidget {
    font-size: 14px;
    color: rgb(30, 30, 30);
}
#BaseWidget {
    background-color: white;
    border: 2px solid rgb(0, 114, 198);
}
QPushButton {
    min-height: 34px;
    padding: 0 18px;
    border: none;
    color: white;
    background-color: rgb(0, 114, 198);
}
QPushButton:disabled {
    background-color: rgb(180, 180, 180);
}
/* The button Enter or Space would press. */
QPushButton:focus {
    border: 2px solid rgb(255, 170, 0);
}
QLineEdit, QComboBox {
    min-height: 30px;
    border: 1px solid rgb(160, 160, 160);
    padding: 0 6px;
    background-color: white;
}
