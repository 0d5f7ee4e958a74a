#pragma once

#include "controllers/discovery/ControllerListCls.h"
#include "widgets/ControllerScanSource.h"

#include <atomic>
#include <memory>

/** The controller scan list's source over the program's controller list:
    entries are copied out under the list's lock, rows are described as the
    list describes controllers, and the list's change notices are passed on
    to the scan list's listener (from whichever thread made the change). */
class ControllerListScanSource : public ControllerScanSource,
                                 private ControllerListCls::Listener
{
public:
    /** list: the list to show; null makes one with the program's defaults. */
    explicit ControllerListScanSource (std::unique_ptr<ControllerListCls> list = nullptr);
    ~ControllerListScanSource() override;

    int32_t GetCount() override;
    bool GetItem (int index, Entry& entry) override;
    juce::String Describe (const Entry& entry) override;
    /** option is not used: every scan matches network entries by their fields. */
    void Scan (bool useUsb, bool useNetwork, int32_t option, ControllerScanSource::Listener* listener) override;
    void StopScan() override;

    ControllerListCls& GetList() noexcept { return *list; }

private:
    void ControllerListChange() override;

    std::unique_ptr<ControllerListCls> list;
    std::atomic<ControllerScanSource::Listener*> listener { nullptr };
};
