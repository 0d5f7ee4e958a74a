/*
 * Turns the compact layout text of a menu into a tree of nodes. ForMenu picks or joins the text
 * for one menu, Parse runs the recursive Parser over it, and the items of a submenu become the
 * children of its header's node. The read position and the error text live in the Parser, so each
 * text gets a Parser of its own. Names, command ranges and layout texts are matched by menu index
 * alone, so a change in the menu order has to be made in all three places.
 */
#include "app/MenuLayout.h"

namespace
{
// The menus, transcribed from their item lists; the names after "*" are the
// lists filled at opening (see MainWindowMenus.cpp).
const char* const fileLayout =
    "3, 4, [8: *recent], -, 109, 110, 111, 112, 113, 114, 115, 116, 118, -, [119: *generators], -,"
    " 220, 221, 222, -, 223, -, 224, -, 225, 226, -, [227: *languages], -, 261";

const char* const viewLayout =
    "264, 265, 266, 267, -, 268, 269, 270, 271, -, 272, 273, -, [274: 275 .. 289], -,"
    " [290: 291, 292, 293, 294], [295: 296, 297, 298, 299, -, 300], -, 301";

const char* const programLayout =
    "304, -, 305, -, [306: 307, 308, 309, 310, -, 311, 312, -, 313, 314, -, 315, 316, 317, -, 318],"
    " [319: 320, 321, 322], [323: 324, 325, 326, -, 327, 328, -, [329: 330, 331]], -,"
    " 332, 333, 334, 335, 336, 337, -, 338, 339, -, 340, -, 341, 342, 343, -, 344, 346";

// Ids added here must stay within the Machine range in MenuCommandRange, 349 to 982, or opening
// the menu does not refresh their states.
const char* const machineLayout =
    "349, -, 350, 351, 352, -, [357: 358, -, 359, 360, 361, -, 362],"
    " [363: 364, [365: 366, -, 367, 368, 369], [370: 371, -, 372, 373, 374], -, 375,"
    " [376: 377, -, 378, 379, 380], -, 383, 384, 385], -, 394, 395, [396: 397, 398], [399: *outputs],"
    " [386: 387, -, 388, 389, -, 390], -,"
    " [436: 437, -, [438: *toolsChange], [539: *toolsSelect], -, 640, -, 641, 642], -,"
    " [643: 644, 645, [647: 648 .. 658], -, 659, 660, -, 661, 662, -, 663, 664, -, 665],"
    " [666: 667, 668, [670: 671 .. 681], [682: 683 .. 686], -, 687, 688, -, 689],"
    " [690: 691, 692, [694: 695 .. 705], -, 706, -, [707: 708, 709, [711: 712 .. 722]], -, 723, 724, -, 725],"
    " [726: 727, -, [728: 729 .. 737], -, 738, 739, [741: 742 .. 752], -, 753, -,"
    " [754: 755, 756, [758: 759 .. 769]], -, 770],"
    " [771: 772, -, 773, 774, [776: 777 .. 787], -, 788, -, 789], -, 790,"
    " [791: 792, 795, -, 796, 797],"
    " [802: 803, -, 804, 805, 806, -, 807, 808, -, 809, 810, -, 811, 812, -, 813, 814, -, 815, -, 816],"
    " [817: 818, -, 819, 820, 821, 822, 823, -, 824, -, 825, 826], -, [836: *userCommands], -,"
    " [972: 973, 974, -, 975, -, [976: 977, 979]]";

// The later pieces begin with a comma so that they join into one list: 985, 986, -, 990, -, 991,
// -, 992 with the update check, and the same without "-, 990" otherwise.
const char* const helpLayout = "985, 986";
const char* const helpUpdates = ", -, 990";
const char* const helpTail = ", -, 991, -, 992";

// Reads the text once from left to right; ParseList and parseItem call each other for nested
// submenus. A failure ends the whole parse, because each caller passes the false straight up.
class Parser
{
public:
    explicit Parser (const juce::String& source) : text (source) {}

    // Reads items up to the end of the text or a closing bracket. The bracket is left unread for
    // parseItem, which opened the submenu and steps past it. An empty list is valid, and so is a
    // comma after the last item, since the end is tested before the next item is read.
    bool ParseList (std::vector<MenuLayout::Node>& nodes, bool inSubmenu)
    {
        for (;;)
        {
            skipSpace();
            // The end of the text is right only at the top level, and a closing bracket only
            // inside a submenu; inSubmenu tells the two apart.
            if (atEnd())
                return inSubmenu ? fail ("missing ]") : true;
            if (peek() == ']')
                return inSubmenu ? true : fail ("unexpected ]");
            if (! parseItem (nodes))
                return false;
            skipSpace();
            // At the end or at a closing bracket nothing is consumed here; the next pass of the
            // loop decides whether that ending is allowed.
            if (! atEnd() && peek() == ',')
                ++pos;
            else if (! atEnd() && peek() != ']')
                return fail ("expected , or ]");
        }
    }

    juce::String error;

private:
    // Chooses the kind of item by its first character; anything but "-", "*" or "[" has to be a
    // number. The caller has already skipped blanks and checked for the end, so peek is valid
    // here.
    bool parseItem (std::vector<MenuLayout::Node>& nodes)
    {
        MenuLayout::Node node;
        const auto c = peek();
        if (c == '-')
        {
            ++pos;
            node.kind = MenuLayout::Node::Kind::separator;
        }
        else if (c == '*')
        {
            ++pos;
            node.kind = MenuLayout::Node::Kind::list;
            while (! atEnd() && juce::CharacterFunctions::isLetterOrDigit (peek()))
                node.listName += juce::String::charToString (text[pos++]);
            if (node.listName.isEmpty())
                return fail ("list without a name");
        }
        else if (c == '[')
        {
            ++pos;
            node.kind = MenuLayout::Node::Kind::submenu;
            if (! parseNumber (node.id))
                return false;
            skipSpace();
            if (atEnd() || peek() != ':')
                return fail ("expected :");
            ++pos;
            // The children are read into the local node, which joins the parent's list only once
            // the submenu is complete.
            if (! ParseList (node.children, true))
                return false;
            ++pos; // the ']'
        }
        else
        {
            int first = 0;
            if (! parseNumber (first))
                return false;
            skipSpace();
            int last = first;
            // Blanks may stand on both sides of the dots. A range may hold a single id, as in 5 ..
            // 5, but may not run backwards.
            if (text.substring (pos).startsWith (".."))
            {
                pos += 2;
                if (! parseNumber (last) || last < first)
                    return fail ("bad range");
            }
            // A range leaves no node of its own: 275 .. 289 becomes fifteen command nodes. A
            // single number takes the same path with last equal to first, and the return skips the
            // shared push_back below.
            for (int id = first; id <= last; ++id)
            {
                MenuLayout::Node item;
                item.id = id;
                nodes.push_back (item);
            }
            return true;
        }
        nodes.push_back (std::move (node));
        return true;
    }

    // Sets value only on success. A sign is not accepted, so a "-" in front of a number is read as
    // a separator by parseItem.
    bool parseNumber (int& value)
    {
        skipSpace();
        const int start = pos;
        while (! atEnd() && juce::CharacterFunctions::isDigit (peek()))
            ++pos;
        if (pos == start)
            return fail ("expected a number");
        value = text.substring (start, pos).getIntValue();
        return true;
    }

    void skipSpace()
    {
        while (! atEnd() && juce::CharacterFunctions::isWhitespace (peek()))
            ++pos;
    }

    // Returns false so that a caller can record the error and leave in one statement. The position
    // counts characters from the start of the text, beginning with 0.
    bool fail (const char* what)
    {
        error = juce::String (what) + " at " + juce::String (pos);
        return false;
    }

    bool atEnd() const { return pos >= text.length(); }
    juce::juce_wchar peek() const { return text[pos]; }

    juce::String text;
    int pos = 0;
};
} // namespace

const char* MenuLayout::MenuName (int index) noexcept
{
    static constexpr const char* names[menuCount] = { "File", "View", "Program", "Machine", "Help" };
    return index >= 0 && index < menuCount ? names[index] : "";
}

// The ranges also cover the ids of lists filled at opening, such as the languages from 228 on,
// inside File's 3 to 261. An unknown index gives 0 and 0, which getMenuForIndex takes as nothing
// to refresh.
void MenuLayout::MenuCommandRange (int index, int& first, int& last) noexcept
{
    static constexpr int ranges[menuCount][2] = { { 3, 261 }, { 264, 301 }, { 304, 346 }, { 349, 982 }, { 985, 992 } };
    first = last = 0;
    if (index >= 0 && index < menuCount)
    {
        first = ranges[index][0];
        last = ranges[index][1];
    }
}

std::vector<MenuLayout::Node> MenuLayout::ForMenu (int index, bool checkForUpdates)
{
    juce::String text;
    switch (index)
    {
        case 0: text = fileLayout; break;
        case 1: text = viewLayout; break;
        case 2: text = programLayout; break;
        case 3: text = machineLayout; break;
        case 4: text = juce::String (helpLayout) + (checkForUpdates ? helpUpdates : "") + helpTail; break;
        default: return {};
    }
    std::vector<Node> nodes;
    juce::String error;
    const bool parsed = Parse (text, nodes, error);
    // Where jassert is compiled out, a malformed table shows as an empty menu, because Parse
    // clears the nodes on failure.
    jassert (parsed); // the tables above are fixed; a test parses each of them
    juce::ignoreUnused (parsed);
    return nodes;
}

// Replaces whatever nodes held before. On failure the nodes are cleared again, so the caller never
// sees half a menu; on success error is left untouched.
bool MenuLayout::Parse (const juce::String& text, std::vector<Node>& nodes, juce::String& error)
{
    Parser parser (text);
    nodes.clear();
    if (parser.ParseList (nodes, false))
        return true;
    error = parser.error;
    nodes.clear();
    return false;
}

// Appends to ids without clearing it, each header before its children: [290: 291, 292] gives 290,
// 291, 292. Separators and lists have no command id and add nothing.
void MenuLayout::CollectIds (const std::vector<Node>& nodes, std::vector<int>& ids)
{
    for (const auto& node : nodes)
    {
        if (node.kind == Node::Kind::command || node.kind == Node::Kind::submenu)
            ids.push_back (node.id);
        CollectIds (node.children, ids);
    }
}
