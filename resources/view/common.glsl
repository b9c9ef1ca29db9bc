// Placeholder for the functions every stage shares: the renderer's own source
// replaces this file.
