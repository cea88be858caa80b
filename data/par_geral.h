#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::data {

class Connection;

// The service's settings in the PAR_GERAL record.
inline constexpr const char* ParGeralUrl = "PARG_BALCORA_URL";
inline constexpr const char* ParGeralLogin = "PARG_BALCORA_LOGIN";
inline constexpr const char* ParGeralSenha = "PARG_BALCORA_SENHA";
inline constexpr const char* ParGeralToken = "PARG_BALCORA_TOKEN";

// The general-parameter record: one PAR_GERAL row selected by its code and held in memory as
// text per column (NULL reads as empty). Changes stay in memory; nothing is written back.
class TParGeral {
public:
    explicit TParGeral(Connection& connection);
    ~TParGeral();
    TParGeral(const TParGeral&) = delete;
    TParGeral& operator=(const TParGeral&) = delete;

    // The PAR_GERAL columns the record selects, in select order; every one must exist in the table.
    static const std::vector<std::string>& Columns();

    void Close();
    // Fetches the row with that code afresh (the record is empty when there is none). A failing
    // query raises DatabaseError and leaves the record closed.
    void Open(int code);
    bool Active() const;
    bool IsEmpty() const;
    // The code last opened.
    int Code() const;

    // The text of a column; empty for NULL, an empty record or a closed one. Raises
    // common::Exception for a column the record does not carry.
    std::string FieldText(std::string_view column) const;
    // Replaces PARG_BALCORA_TOKEN in memory, whole, whatever its length. An empty record gets a
    // row of its own holding only the token. Raises common::Exception on a closed record.
    void SetToken(const std::string& token);

private:
    std::size_t ColumnIndex(std::string_view column) const;

    Connection& connection_;
    bool active_ = false;
    bool hasRow_ = false;
    int code_ = 0;
    std::vector<std::string> values_;  // parallel to Columns()
};

}  // namespace quorvel::data
