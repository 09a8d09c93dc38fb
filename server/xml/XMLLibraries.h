// The XML libraries of the program: Xerces-C and Xalan-C, started once per process.
// Not built yet: the XSLT extension functions (format-number, format-date-time, string-clone).
#pragma once

// Starts Xerces-C and Xalan-C when not started yet; false when either cannot start.
bool InitXMLLibraries();
// Ends Xalan-C (Xerces-C stays for the framework until the process ends).
void TerminateXMLLibraries();
bool AreXMLLibrariesStarted();
