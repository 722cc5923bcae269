/*
 * Saves the character tables when constructed and restores that copy when destroyed.
 */
#include "engine/text/TextCharTablesScope.h"

#include "engine/text/EngineText.h"

TextCharTablesScope::TextCharTablesScope()
    : m_saved(TextSaveCharTables())
{
}

TextCharTablesScope::~TextCharTablesScope()
{
    TextRestoreCharTables(m_saved);
}
