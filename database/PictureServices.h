// The picture services of the database objects (installed with the database services) and
// the release of a database's picture manager when it closes.
#pragma once

namespace oldmosa {

class VZkDatabase;

void InstallPictureServices();
void ReleaseDatabasePictures(VZkDatabase* database);

}  // namespace oldmosa
