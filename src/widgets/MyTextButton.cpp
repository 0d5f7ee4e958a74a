/*
 * Defines only the defaulted constructor and destructor of a button type.
 */
#include "widgets/MyTextButton.h"

MyTextButton::MyTextButton() = default;
MyTextButton::~MyTextButton() = default;
