#pragma once
// The XML library never loads anything from outside a document: external
// entities and DTDs are neither substituted nor loaded (parser options), and
// as a second line the library's external-resource loader is replaced by one
// that refuses every request.

namespace vexo::xml {

// Installs the refusing loader and silences the library's own error printing
// (idempotent; done by every parse).
void InstallEntityGuard();

// How many external loads the library asked for and was refused in this
// process (for tests and diagnostics).
int GetRefusedExternalLoads();

} // namespace vexo::xml
