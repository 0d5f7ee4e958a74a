// The program: everything lives in the application library; the launcher
// hands it the command line unchanged and returns its exit code.
extern "C" int RunLib__ (int argc, char** argv, void* environment);

int main (int argc, char** argv, char** envp)
{
    return RunLib__ (argc, argv, envp);
}
