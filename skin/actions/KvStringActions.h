#pragma once
// The text actions: localising, formatting (scripts' formats through the platform's typed
// formatter only), joining and rewriting texts.

class CKvAppSI;

void RegisterStringActions(CKvAppSI& script);
