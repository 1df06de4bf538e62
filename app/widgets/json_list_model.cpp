/*
 * Serves rows of a shared JSON list through a vector of positions, so a filtered or sorted view
 * needs no copy of the records. setRecords() wraps a whole list and passes it to setRows() with
 * the positions 0, 1, 2 and so on.
 */
#include "json_list_model.h"

void JsonListModel::setRecords(Json records)
{
    auto list = std::make_shared<const Json>(records.is_array() ? std::move(records) : Json::array());
    std::vector<size_t> positions(list->size());
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = i;
    setRows(std::move(list), std::move(positions));
}

void JsonListModel::setRows(std::shared_ptr<const Json> list, std::vector<size_t> positions)
{
    beginResetModel();
    _list = std::move(list);
    _positions = std::move(positions);
    const size_t size = _list && _list->is_array() ? _list->size() : 0;
    // Positions past the end go, so record() can index the list unchecked; with a null list or a
    // non-array none is left.
    std::erase_if(_positions, [size](size_t at) { return at >= size; });
    endResetModel();
}

const Json& JsonListModel::record(int row) const
{
    static const Json empty = Json::object();
    if (row < 0 || size_t(row) >= _positions.size())
        return empty;
    return (*_list)[_positions[size_t(row)]];
}

int JsonListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_positions.size());
}

QVariant JsonListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        const Json& r = record(index.row());
        return json::qs(json::firstText(r, {"name", "case_title", "full_name"}, ""));
    }
    return {};
}
