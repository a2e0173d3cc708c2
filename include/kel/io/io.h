#pragma once

#include "kel/io/CFileEntryList.h"
#include "kel/io/IArchiveLoader.h"
#include "kel/io/IFileArchive.h"
#include "kel/io/IFileEntryList.h"
#include "kel/io/IFileSystem.h"
#include "kel/io/IReadFile.h"
#include "kel/io/IWriteFile.h"
#include "kel/io/SNamedPath.h"
#include "kel/io/matchFileExtension.h"
