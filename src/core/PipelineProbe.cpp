/*
 * Parses the text "12" with JUCE's String and returns its integer value.
 */
#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>
int corvantixPipelineProbe() { return juce::String ("12").getIntValue(); }
