// The native types the QML instantiates and the resources it is read from.
#pragma once

// Registers DataInterface as DataPool 1.1 of module MyDataPool, then QWheelArea as MyWheelArea 1.1
// of module MyWheelArea. Runs before any QML is loaded.
void registerMarloQmlTypes();

// Makes the screens (qrc:/UI/...) and the pictures (:/Image/...) of the program's library available.
void registerMarloResources();
