#pragma once
// Sizing and drawing OLE pictures (used by the bitmap cache). Picture sizes are HIMETRIC
// (hundredths of a millimetre); they become pixels through the device context's dots per inch.

#include "platform/gdi/GdiTypes.h"

class CKvRect;
class IPicture;

// The picture's size in device pixels of dc (a screen DC when dc is null); 0 by 0 without a
// picture.
void GetPictureSize(const IPicture* picture, HDC dc, SIZE* size);
// Draws the source part of the picture (pixels) into the destination rectangle of dc; a null or
// all-zero rectangle stands for the picture's whole size. Nothing is drawn without a picture.
// Returns 1.
INT RenderPicture(
    const IPicture* picture, HDC dc, const CKvRect* destination, const CKvRect* source);
