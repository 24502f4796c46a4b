// The host's plain events: (caller, selector, operation, default answer of
// Plugin), in the order of Plugin's table of virtual operations. Each row
// becomes one virtual operation of Plugin and one row of dispatch's table.
#pragma once

#define SORVEL_PLAIN_HANDLERS(X)                                                                             \
    X("ZT Menu", "ZT Go", onMenuGo, kMessageNotHandled)                                                      \
    X("ZT Menu", "ZT Update", onMenuUpdate, kMessageNotHandled)                                              \
    X("ZT Filter", "ZT Get Parameters", onFilterGetParameters, kMessageNotHandled)                           \
    X("ZT Filter", "ZT Go", onFilterGo, kMessageNotHandled)                                                  \
    X("ZT Plugin Group", "ZT Notify Edits", onGroupNotifyEdits, kMessageNotHandled)                          \
    X("ZT Plugin Group", "ZT Update", onGroupUpdate, kMessageNotHandled)                                     \
    X("ZT File Format", "ZT Get Parameters", onFormatGetParameters, kMessageNotHandled)                      \
    X("ZT File Format", "ZT Go", onFormatGo, kMessageNotHandled)                                             \
    X("ZT File Format", "ZT Check", onFormatCheck, kMessageNotHandled)                                       \
    X("ZT File Format", "ZT Update ZT140", onFormatUpdate, kMessageNotHandled)                               \
    X("ZT File Format", "Do Action", onFormatDoAction, kMessageNotHandled)                                   \
    X("ZT Tool", "ZT Edit Options", onToolEditOptions, kMessageNotHandled)                                   \
    X("ZT Tool", "ZT Track Cursor", onToolTrackCursor, kMessageNotHandled)                                   \
    X("ZT Tool", "ZT Mouse Down", onToolMouseDown, kMessageNotHandled)                                       \
    X("ZT Tool", "ZT Mouse Drag", onToolMouseDrag, kMessageNotHandled)                                       \
    X("ZT Tool", "ZT Mouse Up", onToolMouseUp, kMessageNotHandled)                                           \
    X("ZT Tool", "ZT Select", onToolSelect, kMessageNotHandled)                                              \
    X("ZT Tool", "ZT Deselect", onToolDeselect, kMessageNotHandled)                                          \
    X("ZT Tool", "ZT Reselect", onToolReselect, kNoError)                                                    \
    X("ZT Tool", "ZT Decrease Diameter", onToolDecreaseDiameter, kNoError)                                   \
    X("ZT Tool", "ZT Increase Diameter", onToolIncreaseDiameter, kNoError)                                   \
    X("ZT Live Effect", "ZT Live Effect Edit Parameters", onEffectEditParameters, kMessageNotHandled)        \
    X("ZT Live Effect", "ZT Live Effect Go Live", onEffectGoLive, kMessageNotHandled)                        \
    X("ZT Live Effect", "ZT Live Effect Interpolate Parameters", onEffectInterpolateParameters,              \
      kMessageNotHandled)                                                                                    \
    X("ZT Live Effect", "ZT Live Effect Get Conversion Parameters", onEffectGetConversionParameters,         \
      kMessageNotHandled)                                                                                    \
    X("ZT Live Effect", "ZT Live Effect Input Type", onEffectInputType, kMessageNotHandled)                  \
    X("ZT Live Effect", "ZT Live Effect Convert Color Space", onEffectConvertColorSpace, kMessageNotHandled) \
    X("ZT Live Effect", "ZT Live Effect Scale Parameters", onEffectScaleParameters, kMessageNotHandled)      \
    X("ZT Live Effect", "ZT Live Effect Adjust Colors", onEffectAdjustColors, kMessageNotHandled)            \
    X("ZT Live Effect", "ZT Live Effect Handle Merge", onEffectHandleMerge, kMessageNotHandled)              \
    X("ZT Live Effect", "ZT Live Effect Is Compatible", onEffectIsCompatible, kMessageNotHandled)            \
    X("ZT Timer", "ZT Go", onTimerGo, kMessageNotHandled)                                                    \
    X("ZT Clipboard", "ZT Go", onClipboardGo, kMessageNotHandled)                                            \
    X("ZT Clipboard", "ZT Can Copy", onClipboardCanCopy, kMessageNotHandled)                                 \
    X("ZT Clipboard", "ZT Clone", onClipboardClone, kMessageNotHandled)                                      \
    X("ZT Clipboard", "ZT Dispose", onClipboardDispose, kMessageNotHandled)                                  \
    X("Workspace Manager", "Write Woskspace", onWorkspaceWrite, kMessageNotHandled)                          \
    X("Workspace Manager", "Restore Woskspace", onWorkspaceRestore, kMessageNotHandled)                      \
    X("Workspace Manager", "Default Woskspace", onWorkspaceDefault, kMessageNotHandled)                      \
    X("Mirrow Control Panel", "ZT Control Panel Create ControlGroup", onPanelCreateControlGroup,             \
      kMessageNotHandled)                                                                                    \
    X("Mirrow Control Panel", "ZT Control Panel Group Visibility", onPanelGroupVisibility,                   \
      kMessageNotHandled)                                                                                    \
    X("Mirrow Control Panel", "ZT Control Panel SubGroup Visibility", onPanelSubGroupVisibility,             \
      kMessageNotHandled)
