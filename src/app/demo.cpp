// See demo.h. The order of the parts is fixed here; a keystroke waiting
// before a group skips it, and since the keystroke is never read, every
// later group too. The module changes happen whatever the key did.
#include "demo.h"
#include "checks.h"
#include "archive/archive.h"
#include "display/input.h"
#include "display/picture.h"
#include "display/video.h"
#include "effects/effects.h"
#include "music/music.h"
#include "scenes/scenes.h"
#include "sys/fatal.h"
#include "sys/trace.h"
#include "text/credits.h"

#include <cstdio>
#include <cstdlib>

// One spec per music stage, in playing order: the archive entry name, the path the entry is
// extracted to, and the path handed to the sound loader.
static const ModuleSpec musicTable[3] = {
    {"kv33tune.xm", "C:\\kv33tune.xm", "c:\\kv33tune.xm"},
    {"kv33tun2.xm", "C:\\kv33tun2.xm", "c:\\kv33tun2.xm"},
    {"today.xm", "C:\\today.xm", "c:\\today.xm"},
};

// Each group wraps the loading, the running and the teardown of its part, so RunGroup can skip all
// three together and no scene is loaded that will not be played.
static void Group1()
{
    Pic_loadOpeningPictures();
    OpeningScene_load();
    OpeningScene_play();
    OpeningScene_teardown();
}

static void Group3()
{
    GreetingsScene_load();
    GreetingsScene_play();
    GreetingsScene_teardown();
}

static void Group5()
{
    FourScreensScene_load();
    FourScreensScene_play();
    FourScreensScene_teardown();
}

static void Group6()
{
    WordScene_load();
    Wisdom_run();
    Scene_teardown();
}

static void Group7()
{
    ChickenScene_load();
    ChickenScene_play();
    ChickenScene_teardown();
}

static void Group8()
{
    TunnelObjectScene_load();
    Tunnel_run();
    Scene_teardown();
}

static void Group10()
{
    ClosingScene_load();
    Credits_run();
    Scene_teardown();
}

// The key test comes before the trace and the call, so a skipped group leaves only its "skipped"
// event in the trace and runs none of its loading steps.
static void RunGroup(int number, void (*group)())
{
    if (Input_keyWaiting()) {
        Trace_event("group %d skipped", number);
        return;
    }
    Trace_event("group %d begin", number);
    group();
}

int Demo_run(int argc, char **argv)
{
    static const char rule[] = "#----------------------------------------------------------------------#\n";
    printf("%s", rule);
    printf("|                  Imra presents I M R A a.k.a Aubade                  |\n");
    printf("%s", rule);
    printf("\n");

    // Both machine checks come before the archive is read, so a refused machine exits with status
    // 0 without loading any data.
    if (Demo_checkMemory(DEMO_MEMORY_NEEDED)) {
        printf("Sorry. Not enough mem (12mb) available\n");
        Sys_quit(0);
    }
    printf("Sufficient amount of mem found\n");
    // The version is compared as a single word with the major number in the high byte, so 0x0102
    // falls below 0x0200 and 0x0300 passes.
    if (Vbe_queryController() < 0x0200) {
        printf("Sorry. Vesa 2.0 is required to watch this demo\n");
        Sys_quit(0);
    }
    printf("VESA 2.0 or complient found...\n");

    printf("Loading data.......");
    fflush(stdout);
    // Archive_load and Archive_buildDirectory both end the program with status 2 on failure, so
    // past this point archiveData and the directory are valid. The module loads below extract
    // their files through both.
    archiveData = Archive_load("bindat.imc");
    Archive_buildDirectory(archiveData);
    printf("Datafile decodet & processed\n");
    Demo_checkCpu();
    // Sound starts only after the archive directory exists and before the first Music_loadModule,
    // which needs both.
    Music_startup(argc);

    // The first module is loaded before the VGA mode is set and started before the first group, so
    // the music is already playing when the opening scene begins.
    Music_loadModule(musicTable[0]);
    Video_setVgaMode();
    Music_play();
    Video_hideCursor();
    RunGroup(1, Group1);
    RunGroup(2, Multi_run);
    RunGroup(3, Group3);
    RunGroup(4, Plasma_run);
    RunGroup(5, Group5);
    Music_fadeOut();
    Music_stopAndFree();

    Music_loadModule(musicTable[1]);
    Music_play();
    RunGroup(6, Group6);
    RunGroup(7, Group7);
    RunGroup(8, Group8);
    RunGroup(9, Pic_showTheEnd);
    Music_fadeOut();
    Music_stopAndFree();

    Music_loadModule(musicTable[2]);
    Music_play();
    RunGroup(10, Group10);

    // Text mode comes back before the sound system closes. The directory and data are freed only
    // after the last module has been extracted, and the end text is printed last, on the text
    // screen.
    Video_setTextMode();
    Music_stopAndFree();
    if (!Sound_close())
        Music_fatal();
    free(archiveDirectory);
    archiveDirectory = nullptr;
    free(archiveData);
    archiveData = nullptr;
    Demo_printEndText();
    return 0;
}
