// Log bridge of the physics plug-in: its messages go to the engine log unchanged.
#pragma once

class NativeDebug {
public:
    /// Registers the three text callbacks with the plug-in; repeated calls change nothing.
    static void Init();
};
