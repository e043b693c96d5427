#pragma once

#include "mainformcommonui.h"

class QLabel;
class QSpacerItem;

// The firm editions' widget tree: one main page with the balance strip
// (report buttons and the provider update button) and, below it, the firm's
// logo beside the providers.
struct EditionMainFormUi : MainFormCommonUi
{
    QGridLayout* gridLayout_2 = nullptr;
    QLabel* velmontLogo = nullptr;
    QSpacerItem* verticalSpacer = nullptr;

    // formName names the form when it has no name.
    void setupUi(QWidget* form, const QString& formName);
    // Tool tips in the translation context given; the buttons never get a
    // text (it would replace a button's shortcut), the logo keeps its picture.
    void retranslateUi(const char* context);
};
