// Keeps the fuzz support library non-empty before any fixture writer exists.
