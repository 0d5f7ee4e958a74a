/*
 * The default load and save for the kinds of source: loading from memory is refused, and saving
 * rewinds the stream and copies it to the file in blocks of up to 4096 bytes.
 */
#include "interpreter/source/SourceCls.h"

#include <exception>

namespace Interpreter
{

int SourceCls::LoadFromMemory (const char*, int, bool)
{
    return -1;
}

int SourceCls::SaveToFile (std::FILE* file)
{
    if (file == nullptr)
        return -1;

    int written = 0;
    bool failed = false;

    try
    {
        SetPosition (0);
        char chunk[4096];

        while (! IsEnd())
        {
            const int n = Read (chunk, (int) sizeof (chunk));
            // A read that gives nothing ends the loop even while IsEnd still answers false, so the
            // copy cannot spin.
            if (n <= 0)
                break;

            if (std::fwrite (chunk, 1, (size_t) n, file) != (size_t) n)
            {
                failed = true;
                break;
            }
            written += n;
        }
    }
    catch (const std::exception&)
    {
        failed = true;
    }

    return failed ? -1 : written;
}

} // namespace Interpreter
