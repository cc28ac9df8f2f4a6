/*
 * Holds the installed dialog implementation. Until one is set, or after null is passed, a built-in
 * one returns 0 from every modal run and false from chooseFont.
 */
#include "platform/ui/DialogPlatform.h"

namespace zedo {

DialogPlatform::~DialogPlatform() = default;

namespace {

class RejectingDialogs final : public DialogPlatform {
public:
    int runModal(QDialog*) override { return 0; }
    bool chooseFont(QFont&) override { return false; }
};

RejectingDialogs rejecting;
DialogPlatform* current = &rejecting;

} // namespace

DialogPlatform& dialogPlatform() {
    return *current;
}

void setDialogPlatform(DialogPlatform* p) {
    current = p ? p : &rejecting;
}

} // namespace zedo
