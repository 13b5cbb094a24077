/*
 * Defines the tool's settings and run state; each setting's starting value stands both at its
 * definition and in ResetRunSettings, and the two must agree.
 */
#include "lintomar/UGlobals.h"

bool DebugMode = false;
bool ExtractMode = false;
bool StatsMode = false;
bool CheckMode = false;
int32_t IdColumn = 0;
int32_t TranslationColumn = 1;
// Fields count from 0, so -1 matches none and no original is recorded.
int32_t OriginalColumn = -1;
bool OriginalsGiven = false;
bool ReplaceMode = false;
bool FullMode = false;
char CsvSeparator = ',';
char DictionarySeparator = ',';
bool Utf8Files = false;
std::unique_ptr<TTranslationTable> Translations;
std::unique_ptr<TTranslationOrigins> Origins;
std::unique_ptr<TCutTranslations> CutTranslations;
std::unique_ptr<TOriginalsIndex> OriginalsByText;
std::unique_ptr<std::vector<std::string>> CsvFiles;
std::string DrcFileName;
std::string OutputFileName;

// The five owning pointers are left alone, so a table that exists survives a reset.
void ResetRunSettings() {
  DebugMode = false;
  ExtractMode = false;
  StatsMode = false;
  CheckMode = false;
  IdColumn = 0;
  TranslationColumn = 1;
  OriginalColumn = -1;
  OriginalsGiven = false;
  ReplaceMode = false;
  FullMode = false;
  CsvSeparator = ',';
  DictionarySeparator = ',';
  Utf8Files = false;
  DrcFileName.clear();
  OutputFileName.clear();
}
