/*
 * Sets up four decimal boxes; the signed report makes a last octet of 128 or more negative.
 */
#include "widgets/MyIPComponent.h"

MyIPComponent::MyIPComponent() : MyAddressComponent ({ 4, 50, 45, 3, "0123456789" }) {}

MyIPComponent::~MyIPComponent() = default;

void MyIPComponent::ReportAddress()
{
    if (auto* l = GetListener())
        l->ValueChangedInt (this, (int32_t) GetAddress());
}
