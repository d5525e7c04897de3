// The translation unit that carries the tests' precompiled headers (see orvo_add_test).
