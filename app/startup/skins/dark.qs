/* A dark look for dim rooms. */
QWidget {
    font-size: 14px;
    color: rgb(225, 225, 225);
    background-color: rgb(45, 45, 48);
}
#BaseWidget {
    border: 1px solid rgb(80, 80, 85);
    border-radius: 4px;
}
QPushButton {
    min-height: 32px;
    padding: 0 16px;
    border: none;
    border-radius: 3px;
    color: white;
    background-color: rgb(0, 122, 204);
}
QPushButton:disabled {
    color: rgb(150, 150, 150);
    background-color: rgb(70, 70, 75);
}
/* The button Enter or Space would press. */
QPushButton:focus {
    border: 2px solid rgb(255, 200, 80);
}
QLineEdit, QComboBox {
    min-height: 28px;
    border: 1px solid rgb(90, 90, 95);
    border-radius: 3px;
    padding: 0 6px;
    background-color: rgb(30, 30, 32);
}
