// The settings record and the settings file.
#pragma once
