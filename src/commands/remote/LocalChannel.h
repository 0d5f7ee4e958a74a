#pragma once

#include <string>

/** Where the remote text-command channel lives and how both of its ends reach
    it: a Unix stream socket named "Corvantix" in a directory of the user who
    runs the program, so that no other user can connect or plant a file in
    its place.

    The directory is the user's runtime directory ($XDG_RUNTIME_DIR) when that
    is set, else "corvantix-<uid>" in the temporary folder, created with mode
    0700. Either is accepted only when it is a real directory (not a link)
    owned by this user and not writable by group or others; the socket has
    mode 0600. Server and client find the path the same way.

    A request comes in one of two forms, and each is one request with one
    reply (or none, for "exit"):
    - a plain request is a line: its text and a line feed, which ends it;
    - a framed request carries a text that holds line feeds (a program text,
      or an argument a caller passed with one): the byte frameStart, the
      text, and the byte frameEnd (a zero byte, which no text holds). The
      line feeds inside are part of the text, so a program's second line
      never becomes a request of its own. No plain request begins with
      frameStart.
    Clients frame a request only when its text holds a line feed
    (FormRequest), so one-line requests stay the plain lines that scripts and
    other peers send. The text of either form is at most maxRequestBytes
    long (its line feed, or the frame's two bytes, not counted).

    Each reply is the reply text followed by one zero byte (a reply may span
    several lines, and no reply text holds a zero byte). */
class LocalChannel
{
public:
    static constexpr const char* channelName = "Corvantix";
    /** The longest request line, its line feed not counted. */
    static constexpr int maxRequestBytes = 1024;
    static constexpr char replyEnd = '\0';
    static constexpr char frameStart = '\x01';
    static constexpr char frameEnd = '\0';

    /** The request that carries text: the plain line when text holds no line
        feed, else the framed form. */
    static std::string FormRequest (const std::string& text);

    /** The checked per-user directory (created when needed); empty with the
        reason in error when there is none that may be trusted. */
    static std::string FindDirectory (std::string& error);
    /** The socket's path in that directory; empty as above. */
    static std::string FindSocketPath (std::string& error);

    /** The directory exists, is no link, belongs to this user and only the
        user may write it. */
    static bool IsTrustedDirectory (const std::string& path, std::string& error);

    /** Connects to the server's socket after checking that it belongs to this
        user; -1 when there is none. The descriptor is close-on-exec. */
    static int Connect (const std::string& socketPath);
    /** Creates the listening socket at socketPath with mode 0600. A socket
        file that no server answers on (left by a process that ended
        abnormally) is removed first; -1 when a live server owns the path or
        the socket cannot be made. */
    static int Listen (const std::string& socketPath, std::string& error);

    /** Writes all bytes, waiting at most timeoutMs for room; false on a
        failure, a closed peer or the time-out. Never raises SIGPIPE. */
    static bool WriteAll (int fd, const char* data, size_t size, int timeoutMs);
    /** Waits at most timeoutMs until fd is readable; true when it is. */
    static bool WaitReadable (int fd, int timeoutMs);
    /** True when the peer of a connected socket runs as this user. */
    static bool IsPeerSameUser (int fd);
};
