#pragma once

#include "settingsdialog/Form_SettingsBase.h"
#include "widgets/MyControllerScan.h"
#include "widgets/MyMACComponent.h"

#include <memory>

/** How the program finds its motion controller and which one it uses: USB
    and network discovery, the adapter address of the network discovery,
    safe mode, and the primary controller, chosen by a double-click in the
    live list of the controllers found now. A click shows an entry's
    details, for the maker's network controllers their network set-up.

    While the page exists the list has the controller disconnected for its
    scan and connects it again when the page goes, unless another primary
    controller was chosen, which is connected once OK has applied the
    settings. A controller that runs a program, a command or a jog is never
    disconnected (the list then neither scans nor reconnects). Everything
    chosen goes into the settings copy only. */
class Form_Settings_Connection : public Form_SettingsBase, public MyControllerScan::Listener
{
public:
    explicit Form_Settings_Connection (Form_Settings* owner);
    ~Form_Settings_Connection() override;

    void ControllerSelected (MyControllerScan* scan, const ControllerScanSource::Entry* entry) override;
    void ControllerDoubleClicked (MyControllerScan* scan, const ControllerScanSource::Entry* entry) override;

    MyControllerScan& GetScanList() noexcept { return *scanList; }
    /** Restarts discovery with the copy's USB and network switches. */
    void Rescan();
    /** The primary controller's text from the copy. */
    void ShowPrimary();

    /** Model codes of the current generation of the maker's controllers. */
    static bool IsCurrentGeneration (int32_t model) noexcept { return model >= 49 && model <= 52; }

private:
    void showDetails (const ControllerScanSource::Entry* entry);

    std::unique_ptr<MyControllerScan> scanList;
    std::unique_ptr<MyMACComponent> macDisplay;
};
