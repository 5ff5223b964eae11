/*
 * Turns the shared catalogue's repair rows into steps, with each root name resolved to its
 * registry key, and runs them in their catalogue order.
 */
#include "mdlRepair.h"

#include "mdlRegistry.h"

#include <vector>

namespace mdlRepair {

std::span<const Step> Steps() {
    // Built on the first call and kept for the program's life; every later call returns the same
    // rows.
    static const std::vector<Step> steps = [] {
        std::vector<Step> rows;
        rows.reserve(catalog::RepairSteps().size());
        for (const catalog::RepairStep& row : catalog::RepairSteps()) {
            rows.push_back(
                {mdlRegistry::RootKey(row.root), row.path, row.name, row.op, row.number, row.text});
        }
        return rows;
    }();
    return steps;
}

void FixRegistry() {
    for (const Step& step : Steps()) {
        // Results are not checked, so a failing step never stops the steps after it.
        switch (step.op) {
        case Op::Dword:
            mdlRegistry::WriteRegistryDword(step.root, step.path, step.name, step.number);
            break;
        case Op::String:
            mdlRegistry::WriteRegistryString(step.root, step.path, step.name, step.text);
            break;
        case Op::Delete:
            mdlRegistry::DeleteRegistryValue(step.root, step.path, step.name);
            break;
        }
    }
}

} // namespace mdlRepair
