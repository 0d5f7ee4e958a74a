#pragma once

class CommandHost;
class CommandStateSource;
class CommandsCls;
class HandlerHost;

/** What every family of command handlers works with: the command table (its
    handler table, loads, workers and refresh), the facts of the running
    system it reads its states from, the command host (start flags, settings,
    profile folder, log) and the application's windows. All outlive the
    families. */
struct HandlerContext
{
    CommandsCls& commands;
    CommandStateSource& facts;
    CommandHost& host;
    HandlerHost& shell;
};
