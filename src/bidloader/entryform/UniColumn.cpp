/*
 * Maps template numbers to editor kinds: 13 gives Volume, 14 gives Default.
 */
#include "bidloader/entryform/UniColumn.h"

EditorKind editorKindOf(int templateValue)
{
    if (templateValue < int(EditorKind::Combo) || templateValue > int(EditorKind::Volume))
        return EditorKind::Default;
    return EditorKind(templateValue);
}
