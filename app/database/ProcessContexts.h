// The contexts of a language process over the application database: its base context (with the
// process's engine context) and its language context, which the engine context carries so that
// the engine's call-backs find the process's language context. The language context is
// forgotten by the engine context when it is destroyed (the runtime host's LanguageContextEnds).
#pragma once

class taskuser;
class VDBLanguageContext;
class VDBBaseContext;
namespace oldmosa {
class VZkDatabase;
}

// Makes the record's base context and language context over the database (the current
// application database when null); false when the database has no engine base or no language
// root. Contexts the record already has are kept.
bool MakeProcessContexts(taskuser* record, oldmosa::VZkDatabase* database);
// Releases the record's language context, then its base context.
void ReleaseProcessContexts(taskuser* record);
// The language processes' context services (made on start, released at the end or the kill).
void InstallProcessContextServices();
