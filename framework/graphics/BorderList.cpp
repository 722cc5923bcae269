/*
 * Makes borders and keeps them in one process-wide list. The factories hand each new border to
 * Keep, which creates the list on demand and returns a plain pointer that the list goes on owning.
 */
#include "framework/graphics/BorderList.h"

#include "framework/graphics/CKvEmptyBorder.h"
#include "framework/graphics/CKvLineBorder.h"
#include "framework/graphics/CKvUIManager.h"

#include <memory>
#include <vector>

namespace {

// Deleted only by DestroyBorderList, never by the exit's static destructors.
std::vector<std::unique_ptr<CKvBorderI>>* g_borders = nullptr;

// The list stores pointers to the borders, so those returned earlier stay valid when the vector
// grows.
CKvBorderI* Keep(std::unique_ptr<CKvBorderI> border)
{
    CreateBorderList();
    g_borders->push_back(std::move(border));
    return g_borders->back().get();
}

} // namespace

CKvBorderI* CreateEmptyBorder(INT inset)
{
    auto border = std::make_unique<CKvEmptyBorder>();
    border->SetInset(inset);
    return Keep(std::move(border));
}

CKvBorderI* CreateLineBorder(INT thickness)
{
    auto border = std::make_unique<CKvLineBorder>(GetUIDefault(u"window.border.color").AsColor());
    border->SetInset(thickness);
    return Keep(std::move(border));
}

CKvBorderI* CreateColorLineBorder(CKvColor* colour)
{
    auto border = std::make_unique<CKvLineBorder>(colour);
    border->SetInset(1);
    return Keep(std::move(border));
}

void CreateBorderList()
{
    if (!g_borders)
        g_borders = new std::vector<std::unique_ptr<CKvBorderI>>();
}

// Pointers from the factories dangle after this call. Clearing the list pointer allows a repeated
// call and lets a later factory start a new list.
void DestroyBorderList()
{
    delete g_borders;
    g_borders = nullptr;
}

INT GetBorderCount()
{
    return g_borders ? INT(g_borders->size()) : 0;
}
