// A combo box with a drop-down notice.
#include "DropDownComboBox.h"

void DropDownComboBox::showPopup() {
    Q_EMIT dropDown();
    QComboBox::showPopup();
}
