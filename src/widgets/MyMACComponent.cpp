/*
 * Sets up six two-digit hexadecimal boxes; the 48-bit result stays positive when reported as
 * int64_t.
 */
#include "widgets/MyMACComponent.h"

MyMACComponent::MyMACComponent() : MyAddressComponent ({ 6, 40, 35, 2, "0123456789aAbBcCdDeEfF" }) {}

MyMACComponent::~MyMACComponent() = default;

void MyMACComponent::ReportAddress()
{
    if (auto* l = GetListener())
        l->ValueChangedInt64 (this, (int64_t) GetAddress());
}
