#pragma once

#include "interpreter/exec/DlgDataCls.h"
#include "engine/MotionEngineDialogs.h"
#include "widgets/Comp_DlgCustom.h"

#include <functional>
#include <memory>
#include <vector>

/** Builds the custom dialog that a G-code program defines with its dialog
    comment commands ("dlgname,", "dlg,"), from the definition the interpreter
    keeps: a label per label item, a check box or radio group per check-box
    item (the label's choices after "|"), a picture per image item and a
    number input for every other item, in item order, so that item i of the
    definition is item i of the dialog.

    The caller settles each item's starting value first (the motion engine
    does it with DlgDataCls::InitialValue against the running program's
    parameters) and resolves pictures (built-in measuring pictures, files
    beside the subroutine, profile files); a picture that cannot be had is
    an empty image and the dialog is still built. */
class DlgCustomBuilder
{
public:
    using PictureLoader = std::function<juce::Image (const Interpreter::DlgDataCls::Item&)>;

    /** startValues[i] is item i's starting value (missing entries: the item's def). */
    static std::unique_ptr<Comp_DlgCustom> Build (const Interpreter::DlgDataCls::Definition& definition,
                                                  const std::vector<double>& startValues,
                                                  const PictureLoader& loadPicture);

    /** The same dialog from what the motion engine shows (its values already
        settled, its pictures named): so that an implementation of the engine's
        dialog interface can show it in a DlgCustomWindow. Built-in pictures
        and picture files go through loadPicture; a missing loader or an
        unreadable picture gives an empty picture. */
    using ShownPictureLoader = std::function<juce::Image (const MotionEngineDialogs::CustomItem&)>;
    static std::unique_ptr<Comp_DlgCustom> BuildShown (const MotionEngineDialogs::CustomDialog& shown,
                                                       const ShownPictureLoader& loadPicture);

    /** The values that OK confirms, item by item: NaN for labels and images. */
    static std::vector<double> ConfirmedValues (const Interpreter::DlgDataCls::Definition& definition,
                                                const Comp_DlgCustom& dialog);
};
