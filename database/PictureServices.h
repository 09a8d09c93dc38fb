// The picture services of the database objects (installed with the database services) and
// the release of a database's picture manager when it closes.
#pragma once

namespace oldmosa {

class VZkDatabase;

void InstallPictureServices();
void ReleaseDatabasePictures(VZkDatabase* database);

// The maintenance process's ten-minute step: forced washes of the picture managers of the host,
// each of its components and the dialog database.
void WashDatabasePictures(VZkDatabase* host);
// Its ten-second step: a remote client follows other users' library changes.
void RefreshRemotePictureLibrary(VZkDatabase* host);

}  // namespace oldmosa
