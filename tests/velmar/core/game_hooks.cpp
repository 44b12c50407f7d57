// The game's hook that MemoryReserve::Maintain calls after a deferred cache purge; these tests have
// no game.
void GameOnCachePurge() {}
