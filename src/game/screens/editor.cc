// Character editor (still to come).
#include "game/screens/editor.h"

#include "plib/db/db.h"

namespace drovane {

int character_points = 0;

// pending: sets the editor's whole start state; so far only the character points.
void CharEditInit()
{
    character_points = 5;
}

// pending: resets the whole creation state; so far only the character points.
void editor_reset()
{
    character_points = 5;
}

// pending: the level and the owed perk are not kept yet: a save holds level 1 and no perk.
int editor_save(DB_FILE* stream)
{
    if (db_fwriteInt(stream, 1) == -1) {
        return -1;
    }
    return db_fwriteByte(stream, 0);
}

// pending: reads what editor_save wrote; an owed-perk byte other than 0 or 1 is damage.
int editor_load(DB_FILE* stream)
{
    int level;
    unsigned char perk;
    if (db_freadInt(stream, &level) == -1 || db_freadByte(stream, &perk) == -1) {
        return -1;
    }
    return perk <= 1 ? 0 : -1;
}

// pending: the character editor; until it exists every edit is cancelled.
int editor_design(bool /*isCreationMode*/)
{
    return 1;
}

} // namespace drovane
