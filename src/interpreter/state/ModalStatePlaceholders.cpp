/*  Placeholder expansion: "$<" key ">" in texts for people (tool-change names,
    comment-command messages, kept texts, tooltips) replaced by texts from the
    modal state. It never evaluates expressions and never reads system
    parameters: a key that is not one of the fixed ones is a number (a string
    held in numbered parameters) or the name of a kept text.

    The fixed placeholders go first, each replaced everywhere in one left-to-right
    pass; tool names by number and the general placeholders are repeated steps
    that may expand what they inserted, so each is bounded by a number of rounds
    and a text that keeps producing placeholders stops with the rest left in it. */

#include "interpreter/state/ModalStateCls.h"

#include "core/NumberUtils.h"
#include "core/StringUtils.h"

namespace Interpreter
{

namespace
{
    const std::string unknownName ("???");

    std::string NameOrUnknown (const std::string& text)
    {
        return text.empty() ? unknownName : text;
    }
}

int ModalStateCls::ExpandPlaceholders (std::string& text) const
{
    int count = 0;
    bool bounded = false;

    count += Corvantix::StrReplaceAll (text, "$<_toolchangename>", NameOrUnknown (toolChangeName));
    count += Corvantix::StrReplaceAll (text, "$<_current_tool>", NameOrUnknown (toolTable.GetName (currentTool)));
    count += Corvantix::StrReplaceAll (text, "$<_selected_tool>", NameOrUnknown (toolTable.GetName (selectedTool)));

    // Tool names by number. A tool name may itself hold such a placeholder, so
    // the rounds are bounded.
    {
        static const std::string start ("$<_tool_name|");
        int rounds = 0;
        size_t p = text.find (start);

        while (p != std::string::npos)
        {
            const size_t close = text.find ('>', p + 1);
            if (close != std::string::npos)
            {
                if (rounds == maxPlaceholderRounds)
                {
                    bounded = true;
                    break;
                }
                ++rounds;

                const std::string key = text.substr (p + start.size(), close - p - start.size());
                text.erase (p, close - p + 1);

                int number = 0;
                if (Corvantix::ParseInt (key, number))
                    text.insert (p, NameOrUnknown (toolTable.GetName (number)));
            }
            p = text.find (start, p + 1);
        }
    }

    count += Corvantix::StrReplaceAll (text, "$<name>", name);
    count += Corvantix::StrReplaceAll (text, "$<desc>", desc);

    {
        static const char* const letters[9] = { "X", "Y", "Z", "A", "B", "C", "U", "V", "W" };
        std::string key ("$<axis|0>");
        for (int i = 0; i < 9; ++i)
        {
            key[7] = (char) ('0' + i);
            count += Corvantix::StrReplaceAll (text, key, letters[i]);
        }
    }

    // General placeholders: numbers of 1000 or more are strings in numbered
    // parameters, smaller numbers an error, anything else a kept text.
    {
        size_t from = 0;
        for (int round = 0;; ++round)
        {
            const size_t open = text.find ("$<", from);
            if (open == std::string::npos)
                break;
            const size_t close = text.find ('>', open + 2);
            if (close == std::string::npos)
                break;

            if (round == maxPlaceholderRounds)
            {
                bounded = true;
                break;
            }

            const std::string key = text.substr (open + 2, close - open - 2);
            std::string replacement;

            int number = 0;
            if (Corvantix::ParseInt (key, number))
            {
                replacement = number >= 1000 ? parameters.GetParamString (number) : std::string ("ERROR");
            }
            else
            {
                const auto it = namedTexts.find (key);
                if (it != namedTexts.end())
                    replacement = it->second;
            }

            text.replace (open, close - open + 1, replacement);
            from = open;
        }
    }

    return bounded ? -1 : count;
}

} // namespace Interpreter
