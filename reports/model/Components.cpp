/*
 * Implements the name lookups declared in Components.h. Each child is owned by its parent
 * component through children_, and each global container is owned by the registry. All names are
 * compared with ansiSameText. FillComponentList walks every container depth-first, keeps the
 * components of the wanted class and builds dotted names relative to the owner. FindComponentEx
 * resolves such a dotted name back to a component through the registry.
 */
#include "reports/model/Components.h"
#include "reports/model/ReportLibrary.h"

#include "platform/TextCodec.h"
#include "reports/model/DataSets.h"

namespace reports {

// The new child gets this component as Parent and is owned by children_. Duplicate names are
// accepted, and Find then returns the first one added.
Component *Component::Add(const QString &name)
{
    children_.push_back(std::make_unique<Component>(name, this));
    return children_.back().get();
}

Component *Component::Find(const QString &name) const
{
    for (const auto &child : children_)
        if (platform::ansiSameText(child->Name, name))
            return child.get();
    return nullptr;
}

// Adding a name that already exists returns the existing container unchanged, so containers stay
// unique by name while components need not.
Component *ComponentRegistry::AddContainer(const QString &name)
{
    if (Component *existing = FindContainer(name))
        return existing;
    containers_.push_back(std::make_unique<Component>(name));
    return containers_.back().get();
}

void ComponentRegistry::RemoveContainer(const QString &name)
{
    // Removes every container of that name together with the components it owns; pointers held
    // elsewhere to any of them are no longer valid.
    std::erase_if(containers_, [&](const auto &c) { return platform::ansiSameText(c->Name, name); });
}

Component *ComponentRegistry::FindContainer(const QString &name) const
{
    for (const auto &c : containers_)
        if (platform::ansiSameText(c->Name, name))
            return c.get();
    return nullptr;
}

namespace {

// The DBDataSet test uses dynamic_cast on the report data source, so classes derived from
// DBDataSet also count.
bool isOfClass(const Component &c, ComponentClass kind)
{
    switch (kind) {
    case ComponentClass::AnyDataSet:
        return c.DataSet != nullptr;
    case ComponentClass::ReportDataset:
        return c.ReportDataset != nullptr;
    case ComponentClass::DBDataSet:
        return dynamic_cast<DBDataSet *>(c.ReportDataset) != nullptr;
    }
    return false;
}

void gather(const Component &container, const Component *owner, ComponentClass kind, const Component *skipped,
            std::vector<ListedComponent> &list)
{
    for (const auto &child : container.Children()) {
        // Components of nested containers are listed before their container's
        // own later components, as a form's child controls are searched first.
        if (!child->Children().empty())
            gather(*child, owner, kind, skipped, list);
        if (child.get() == skipped || !isOfClass(*child, kind))
            continue;
        QString name = child->Name;
        // Example: with owner Form1, a component Q directly in Form1 is named "Q", in data module
        // DM it is "DM.Q", and in a container Panel whose parent is Form1 it is "Form1.Panel.Q".
        if (&container != owner) {
            name = container.Name + u'.' + name;
            if (container.Parent)
                name = container.Parent->Name + u'.' + name;
        }
        list.push_back({name, child.get()});
    }
}

} // namespace

std::vector<ListedComponent> FillComponentList(const ComponentRegistry &registry, const Component *owner,
                                               ComponentClass kind, const Component *skipped)
{
    std::vector<ListedComponent> list;
    for (const auto &container : registry.Containers())
        gather(*container, owner, kind, skipped, list);
    return list;
}

// Example: "Q" is looked up only among the owner's children and gives null without an owner.
// "DM.Q" finds container DM and then Q, "DM.Panel.Q" goes one level further, and four or more
// parts give null.
Component *FindComponentEx(const ComponentRegistry &registry, const Component *owner, const QString &name)
{
    const QStringList parts = name.split(u'.');
    if (parts.size() == 1)
        return owner ? owner->Find(name) : nullptr;
    if (parts.size() > 3)
        return nullptr;
    Component *c = registry.FindContainer(parts[0]);
    for (qsizetype i = 1; c && i < parts.size(); ++i)
        c = c->Find(parts[i]);
    return c;
}

} // namespace reports
