/*
 * Holds one row of the PAR_GERAL table in memory as text, one string per column of a fixed list.
 * Open selects the row by its code through the connection, reads its first row and closes the
 * cursor at once, so no cursor stays open between reads. Close drops the values but keeps the
 * code. Lookups go by column name against the same list whose order built the select, and SetToken
 * changes only the in-memory values.
 */
#include "data/par_geral.h"

#include <algorithm>
#include <cctype>

#include "common/exception.h"
#include "data/connection.h"
#include "data/cursor.h"

namespace quorvel::data {

namespace {

// ASCII-only comparison: the casts to unsigned char keep toupper defined for bytes above 127,
// which are then compared as they are.
bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::toupper(x) == std::toupper(y); });
}

// The code is an int, so it goes into the text as plain digits: code 7 yields "SELECT
// PARG_ENVIAR_EMAIL_ERRO, PARG_SEGMENTO, ... FROM PAR_GERAL WHERE CODPARGERAL = 7". The separator
// is added before every column but the first.
std::string SelectStatement(int code) {
    std::string columns;
    for (const std::string& column : TParGeral::Columns()) columns += (columns.empty() ? "" : ", ") + column;
    return "SELECT " + columns + " FROM PAR_GERAL WHERE CODPARGERAL = " + std::to_string(code);
}

}  // namespace

TParGeral::TParGeral(Connection& connection) : connection_(connection) {}

TParGeral::~TParGeral() = default;

// The order of this list binds the whole class: the select names the columns in it and values_
// holds them at the same positions, so inserting, removing or reordering an entry shifts both
// together. The list is built once, on first call.
const std::vector<std::string>& TParGeral::Columns() {
    static const std::vector<std::string> columns{"PARG_ENVIAR_EMAIL_ERRO",
                                                  "PARG_SEGMENTO",
                                                  "PARG_OPCAO_TRIBUTARIA",
                                                  "CODPARGERAL",
                                                  "PARG_EMPRESA",
                                                  "PARG_ENDERECO",
                                                  "PARG_BAIRRO",
                                                  "PARG_CIDADE",
                                                  "PARG_UF",
                                                  "PARG_CEP",
                                                  "PARG_TELEFONE",
                                                  "PARG_CPFCGC",
                                                  "PARG_IE",
                                                  "PARG_FIGURA",
                                                  "PARG_ATUALIZACAO",
                                                  "PARG_LOGO_REL",
                                                  "PARG_IM",
                                                  "PARG_EMAIL_NOME",
                                                  "PARG_EMAIL",
                                                  "PARG_EMAIL_LOGIN",
                                                  "PARG_EMAIL_SENHA",
                                                  "PARG_EMAIL_SMTP",
                                                  "PARG_EMAIL_PORT",
                                                  "PARG_EMAIL_SSL",
                                                  "PARG_SITE",
                                                  "PARG_RAZAOSOCIAL",
                                                  "PARG_NUMERO",
                                                  "PARG_COMPLEMENTO",
                                                  "PARG_CODCIDADE",
                                                  "PARG_NFE",
                                                  "PARG_NFE_CERT_CAMINHO",
                                                  "PARG_NFE_CERT_NR",
                                                  "PARG_NFE_CERT_SENHA",
                                                  "PARG_NFE_DANFE",
                                                  "PARG_NFE_FE",
                                                  "PARG_NFE_LOG",
                                                  "PARG_NFE_LOGO",
                                                  "PARG_NFE_WS_UF",
                                                  "PARG_NFE_WS_AMBIENTE",
                                                  "PARG_NFE_PROXY_HOST",
                                                  "PARG_NFE_PROXY_PORTA",
                                                  "PARG_NFE_PROXY_USER",
                                                  "PARG_NFE_PROXY_PASSWORD",
                                                  "PARG_VERSAO",
                                                  "PARG_SISTEMA_EXCLUSIVO",
                                                  "PARG_ENDERECO_PASTA_ARQUIVOS",
                                                  "PARG_PAFVERSAO",
                                                  "PARG_PLC_TX_SUP_PER",
                                                  "PARG_PLC_TX_SUP_ALT",
                                                  "PARG_PLC_TX_ADM_PER",
                                                  "PARG_PLC_TX_ADM_ALT",
                                                  "PARG_PLC_TX_COM_PER",
                                                  "PARG_PLC_TX_COM_ALT",
                                                  "PARG_PLC_OT_PRV_PER",
                                                  "PARG_PLC_OT_PRV_ALT",
                                                  "PARG_PLC_OT_CON_PER",
                                                  "PARG_PLC_OT_CON_ALT",
                                                  "PARG_PLC_OT_COM_PER",
                                                  "PARG_PLC_OT_COM_ALT",
                                                  "PARG_PLC_OT_ONU_PER",
                                                  "PARG_PLC_OT_ONU_ALT",
                                                  "PARG_PLC_OT_MNG_PER",
                                                  "PARG_PLC_OT_MNG_ALT",
                                                  "PARG_PLC_OT_MLC_PER",
                                                  "PARG_PLC_OT_MLC_ALT",
                                                  "PARG_PLC_IM_IRL_PER",
                                                  "PARG_PLC_IM_IRL_ALT",
                                                  "PARG_PLC_IM_CSL_PER",
                                                  "PARG_PLC_IM_CSL_ALT",
                                                  "PARG_PLC_IM_IRC_PER",
                                                  "PARG_PLC_IM_IRC_ALT",
                                                  "PARG_PLC_IM_CPM_PER",
                                                  "PARG_PLC_IM_CPM_ALT",
                                                  "PARG_PLC_IM_ISS_PER",
                                                  "PARG_PLC_IM_ISS_ALT",
                                                  "PARG_PLC_IM_PIS_PER",
                                                  "PARG_PLC_IM_PIS_ALT",
                                                  "PARG_PLC_IM_COF_PER",
                                                  "PARG_PLC_IM_COF_ALT",
                                                  "PARG_VERSAO_QTDE",
                                                  ParGeralUrl,
                                                  ParGeralLogin,
                                                  ParGeralSenha,
                                                  ParGeralToken,
                                                  "PARG_BALCORA_OUTLET"};
    return columns;
}

// code_ is left as it was, so Code still reports the last opened record after closing.
void TParGeral::Close() {
    active_ = false;
    hasRow_ = false;
    values_.clear();
}

void TParGeral::Open(int code) {
    // Closing first means a select or fetch that raises leaves the record closed with no values,
    // though code_ already holds the new code.
    Close();
    code_ = code;
    std::unique_ptr<Cursor> cursor = connection_.OpenCursor(SelectStatement(code));
    // Only the first row is fetched and the cursor is closed right away; any further rows the
    // select could return are ignored.
    std::vector<Field> row = cursor->EmptyRow();
    const bool found = cursor->Fetch(row);
    cursor->Close();
    // Sized to the full column list even when nothing is found, so every index ColumnIndex returns
    // stays valid for FieldText and SetToken while the record is open.
    std::vector<std::string> values(Columns().size());
    // AsString turns a NULL column into an empty string, so NULL and empty text read the same; the
    // bound on row.size() leaves any missing trailing column empty.
    if (found) {
        // The select lists the columns in Columns() order.
        for (std::size_t i = 0; i < values.size() && i < row.size(); ++i) values[i] = row[i].AsString();
    }
    // State is set only after the read succeeds, so active_ turns true only together with a
    // complete values_ vector.
    values_ = std::move(values);
    hasRow_ = found;
    active_ = true;
}

bool TParGeral::Active() const {
    return active_;
}

bool TParGeral::IsEmpty() const {
    return !hasRow_;
}

int TParGeral::Code() const {
    return code_;
}

// Linear search ignoring ASCII case: "parg_uf" finds PARG_UF. An unknown name raises even when the
// record is closed.
std::size_t TParGeral::ColumnIndex(std::string_view column) const {
    const auto& columns = Columns();
    const auto found = std::find_if(columns.begin(), columns.end(),
                                    [&](const std::string& c) { return SameTextIgnoringCase(c, column); });
    if (found == columns.end())
        throw common::Exception("cdsParGeral: Field '" + std::string(column) + "' not found");
    return static_cast<std::size_t>(found - columns.begin());
}

std::string TParGeral::FieldText(std::string_view column) const {
    const std::size_t index = ColumnIndex(column);
    // The name is checked before the state, so a misspelt column raises whatever the state; a
    // closed record or one with no row returns empty for every known column.
    if (!active_ || !hasRow_) return {};
    return values_[index];
}

void TParGeral::SetToken(const std::string& token) {
    // The column is resolved before the state check; while the record is open values_ spans every
    // column, so this index is always in range.
    const std::size_t index = ColumnIndex(ParGeralToken);
    if (!active_) throw common::Exception("cdsParGeral: Cannot perform this operation on a closed dataset");
    // Marks a row present so the token reads back through FieldText even when Open found no row;
    // the other columns then read as the empty strings Open left.
    hasRow_ = true;
    values_[index] = token;
}

}  // namespace quorvel::data
