// The setup menu: a full-screen text menu in the terminal that chooses the
// output device, mixing rate, stereo or mono and the buffer size. Up and down
// pick a line, left and right change it, Enter confirms, Esc cancels.
#include "kit_local.h"
#include "sys/signals.h"

#include <SDL.h>
#include <cerrno>
#include <curses.h>
#include <term.h>
#include <string>
#include <unistd.h>
#include <vector>

static const int mixRates[] = {22050, 32000, 44100, 48000};
static const int bufferSizes[] = {256, 512, 1024, 2048, 4096};

struct MenuChoice {
    int device;  // 0 silent, 1 system default, 2.. the listed outputs
    int rate;    // index into mixRates
    int stereo;  // 0 mono, 1 stereo
    int buffer;  // index into bufferSizes
};

static std::vector<std::string> ListOutputs()
{
    std::vector<std::string> names = {"No sound (silent device)", "System default output"};
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        int n = SDL_GetNumAudioDevices(0);
        for (int i = 0; i < n; i++)
            if (const char *name = SDL_GetAudioDeviceName(i, 0))
                names.push_back(name);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return names;
}

static void Draw(const std::vector<std::string> &outputs, const MenuChoice &c, int line)
{
    erase();
    int w = COLS;
    attron(A_REVERSE);
    mvhline(0, 0, ' ', w);
    mvprintw(0, 2, "Aubade - sound setup");
    attroff(A_REVERSE);
    std::string values[4] = {
        outputs[size_t(c.device)],
        std::to_string(mixRates[c.rate]) + " Hz",
        c.stereo ? "Stereo" : "Mono",
        std::to_string(bufferSizes[c.buffer]) + " frames",
    };
    static const char *labels[4] = {"Sound device", "Mixing rate", "Output mode", "Buffer size"};
    for (int i = 0; i < 4; i++) {
        if (i == line)
            attron(A_REVERSE);
        mvprintw(3 + 2 * i, 4, "%-14s < %s >", labels[i], values[i].c_str());
        if (i == line)
            attroff(A_REVERSE);
    }
    mvprintw(LINES - 2, 2, "Up/Down: choose   Left/Right: change   Enter: confirm   Esc: cancel");
    refresh();
}

static void Change(MenuChoice *c, int line, int delta, int outputCount)
{
    auto step = [delta](int value, int count) { return (value + delta + count) % count; };
    switch (line) {
    case 0: c->device = step(c->device, outputCount); break;
    case 1: c->rate = step(c->rate, 4); break;
    case 2: c->stereo = step(c->stereo, 2); break;
    default: c->buffer = step(c->buffer, 5); break;
    }
}

bool Sound_setupMenu()
{
    // Without a terminal to draw in there is nobody to ask: as if cancelled.
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        return Kit_fail(0);
    std::vector<std::string> outputs = ListOutputs();
    MenuChoice c = {1, 2, 1, 2};
    // Whatever ends the program while the menu is up (Ctrl+C twice, a
    // signal) gives the terminal back as it was.
    Sys_holdTerminal(STDIN_FILENO);
    if (!initscr()) {
        Sys_releaseTerminal();
        return Kit_fail(0);
    }
    std::string reset;
    for (const char *cap : {"rmcup", "cnorm", "sgr0"})
        if (const char *s = tigetstr(cap); s && s != (const char *)-1)
            reset += s;
    Sys_setTerminalReset(reset.c_str());
    cbreak();
    noecho();
    keypad(stdscr, TRUE);
    curs_set(0);
    set_escdelay(25);
    int line = 0;
    bool confirmed = false;
    for (;;) {
        Draw(outputs, c, line);
        int key = getch();
        if (key == ERR && errno == EINTR)
            continue;  // the first Ctrl+C; the second ends the program
        if (key == 27 || key == ERR)
            break;     // Esc, or the terminal went away
        if (key == '\n' || key == KEY_ENTER) {
            confirmed = true;
            break;
        }
        if (key == KEY_UP)
            line = (line + 3) % 4;
        else if (key == KEY_DOWN)
            line = (line + 1) % 4;
        else if (key == KEY_LEFT)
            Change(&c, line, -1, int(outputs.size()));
        else if (key == KEY_RIGHT || key == ' ')
            Change(&c, line, 1, int(outputs.size()));
    }
    endwin();
    Sys_releaseTerminal();
    if (!confirmed)
        return Kit_fail(0);
    kitSettings.device = c.device == 0 ? KIT_DEVICE_SILENT : c.device == 1 ? KIT_DEVICE_SYSTEM : KIT_DEVICE_NAMED;
    kitSettings.deviceName = c.device >= 2 ? outputs[size_t(c.device)] : "";
    kitSettings.mixRate = mixRates[c.rate];
    kitSettings.channels = c.stereo ? 2 : 1;
    kitSettings.bufferFrames = bufferSizes[c.buffer];
    return true;
}
