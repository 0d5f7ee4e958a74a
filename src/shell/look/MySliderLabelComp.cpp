/*
 * The empty wheel override ends the event here; Component's default passes it to the parent.
 */
#include "shell/look/MySliderLabelComp.h"

MySliderLabelComp::MySliderLabelComp() : juce::Label ({}, {}) {}
MySliderLabelComp::~MySliderLabelComp() = default;

void MySliderLabelComp::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) {}
