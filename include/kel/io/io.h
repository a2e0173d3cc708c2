#pragma once

#include "kel/io/EAttributeType.h"
#include "kel/io/IAttributes.h"
#include "kel/io/IReadFile.h"
#include "kel/io/IWriteFile.h"
#include "kel/io/IXMLReader.h"
#include "kel/io/IXMLWriter.h"
#include "kel/io/SAttributeReadWriteOptions.h"
