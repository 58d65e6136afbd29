// The seven 3D scenes: each is loaded (behind its picture screen), played and
// torn down by the entry; the word, tunnel-object and closing scenes are
// played by the effect that runs around them and torn down with Scene_teardown.
#pragma once

void OpeningScene_load();
void OpeningScene_play();
void OpeningScene_teardown();
void GreetingsScene_load();
void GreetingsScene_play();
void GreetingsScene_teardown();
void FourScreensScene_load();
void FourScreensScene_play();
void FourScreensScene_teardown();
void WordScene_load();
void ChickenScene_load();
void ChickenScene_play();
void ChickenScene_teardown();
void TunnelObjectScene_load();
void TunnelObjectScene_play(float start, float end);  // animation times, end - start above 40
void ClosingScene_load();
void Scene_teardown();
