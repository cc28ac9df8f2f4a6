#pragma once

class QDialog;
class QFont;

namespace zedo {

// The blocking calls that take widget types. Kept apart from Platform so that
// the logic library's headers name no widget type; the program and the tests
// install one object that implements both.
class DialogPlatform {
public:
    virtual ~DialogPlatform();

    // Shows one of our own dialogs modally; returns its result code.
    virtual int runModal(QDialog* dialog) = 0;
    // The font dialog, starting from `font`; true and the choice in `font` on OK.
    virtual bool chooseFont(QFont& font) = 0;
};

// The installed implementation; one that rejects every dialog until something is set.
DialogPlatform& dialogPlatform();
void setDialogPlatform(DialogPlatform* p);

} // namespace zedo
