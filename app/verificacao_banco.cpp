/*
 * Checks the database for the readiness report: the connection and its dialect, the integration
 * schema, the user's rights and the indexes. VerificarConexao opens a connection with the
 * parameter lines from database.ini and returns it. When the attachment fails, it adds an ERRO
 * line and returns null instead. The other checks use that connection to query the Firebird system
 * and monitoring tables through SqlQuery objects labelled "verificacao". Each adds ERRO or AVISO
 * lines carrying the SQL or commands to run, or one OK line.
 */
#include <algorithm>
#include <map>
#include <set>

#include "app/verificacao_etapas.h"
#include "common/explicacoes.h"
#include "data/connection_explanation.h"
#include "data/connection_settings.h"
#include "data/database_error.h"
#include "data/sql_query.h"
#include "integration/missing_indexes.h"
#include "integration/sales_tables.h"

namespace quorvel::app {

namespace {

const char* const Geradora = "GEN_INTEGRACAO_TABELA";

// Text up to the first line break, or the whole text when there is none.
std::string PrimeiraLinha(const std::string& text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

// The values of one column of a select on the system tables.
std::set<std::string> Coluna(data::Connection& conexao, const std::string& sql, const char* coluna) {
    // Reads the named column of every row into a set, so duplicates collapse and lookups are by
    // exact name. The queries trim the names because the system tables pad them with blanks.
    data::SqlQuery q(conexao, "verificacao");
    q.SetCommandText(sql);
    q.Open();
    std::set<std::string> valores;
    for (; !q.Eof(); q.Next()) valores.insert(q.FieldByName(coluna).AsString());
    q.Close();
    return valores;
}

// Puts the separator only between items; an empty list gives an empty string.
std::string Lista(const std::vector<std::string>& itens, const char* separador = ", ") {
    std::string text;
    for (const std::string& item : itens) text += (text.empty() ? "" : separador) + item;
    return text;
}

// Every table a cycle reads.
std::vector<std::string> TabelasLidas(const AmbienteVerificacao& ambiente) {
    std::vector<std::string> tabelas;
    for (const auto& entidade : ambiente.Entidades) tabelas.push_back(entidade.Tabela);
    // Appended only when missing, so a parameters table already in the catalogue is not listed
    // twice.
    for (const char* tabela : {"INTEGRACAO", "INTEGRACAO_TABELA", "PAR_GERAL", "PAR_VENDA"}) {
        // The catalogue synchronises the parameters tables too.
        if (std::find(tabelas.begin(), tabelas.end(), tabela) == tabelas.end()) tabelas.push_back(tabela);
    }
    return tabelas;
}

struct Identidade {
    std::string Usuario;
    std::string Papel;
    bool Administrador = false;  // SYSDBA, the database's owner, or the RDB$ADMIN role in use
};

Identidade QuemSou(data::Connection& conexao) {
    data::SqlQuery q(conexao, "verificacao");
    q.SetCommandText(
        "select trim(current_user) as USUARIO, trim(current_role) as PAPEL, trim(MON$OWNER) as DONO "
        "from MON$DATABASE");
    q.Open();
    Identidade eu;
    eu.Usuario = q.FieldByName("USUARIO").AsString();
    eu.Papel = q.FieldByName("PAPEL").AsString();
    // Counts as administrator when the user is SYSDBA, the role in use is RDB$ADMIN, or the user
    // is the database owner from MON$OWNER.
    eu.Administrador =
        eu.Usuario == "SYSDBA" || eu.Papel == "RDB$ADMIN" || eu.Usuario == q.FieldByName("DONO").AsString();
    q.Close();
    return eu;
}

}  // namespace

std::unique_ptr<data::Connection> VerificarConexao(const std::vector<std::string>& linhas,
                                                   Relatorio& relatorio) {
    const char* const item = "Banco";
    // Parsed from the same lines only to describe in the report where the connection goes.
    const data::ConnectionSettings settings = data::ConnectionSettings::Parse(linhas);
    const std::optional<data::DatabaseServer> server = data::ServerOf(settings.Database);
    // A server address gives host and port; a plain path gives this process's embedded engine and
    // the file.
    const std::string onde =
        server ? "o servidor Firebird em " + server->Host + ":" + std::to_string(server->Port)
               : "o motor embutido (arquivo " + settings.Database + ")";
    auto conexao = std::make_unique<data::Connection>();
    conexao->SetParams(linhas);
    try {
        conexao->Open();
    } catch (const data::DatabaseError& error) {
        // When an explanation can be built from the error and the lines, it replaces the generic
        // text; the first line of the engine's message follows in parentheses.
        const std::string explicacao = data::ExplicarConexao(error, linhas);
        relatorio.Erro(
            item, (explicacao.empty() ? "n\xE3o foi poss\xEDvel conectar por " + onde + "." : explicacao) +
                      " (" + PrimeiraLinha(error.Message()) + ")");
        return nullptr;
    }

    data::SqlQuery q(*conexao, "verificacao");
    q.SetCommandText("select MON$SQL_DIALECT as DIALETO from MON$DATABASE");
    q.Open();
    const int dialeto = q.FieldByName("DIALETO").AsInteger();
    q.Close();
    // Any dialect but 3 is an ERRO, yet the connection is still returned, so the other checks run.
    if (dialeto != 3) {
        relatorio.Erro(item, "a base est\xE1 no dialeto " + std::to_string(dialeto) +
                                 "; o programa usa o dialeto 3 (SQLDialect=3), o do ERP.");
    } else {
        relatorio.Ok(item, onde + " aceitou o usu\xE1rio " + settings.UserName + "; dialeto 3");
    }
    // A plain path opens the file with this process's own engine; a server that has it open too
    // is met only when both engines share the file's locks, so it is asked for here.
    if (!server) {
        // Counts the other attachments that came through a network protocol; this one is excluded
        // through current_connection.
        q.SetCommandText(
            "select count(*) as REMOTAS from MON$ATTACHMENTS where MON$REMOTE_PROTOCOL is not null "
            "and MON$ATTACHMENT_ID <> current_connection");
        q.Open();
        const int remotas = q.FieldByName("REMOTAS").AsInteger();
        q.Close();
        // A count of zero does not rule out a server: as the Direitos check reports, a user
        // without administration sees only its own attachments.
        if (remotas > 0)
            relatorio.Aviso(item, "um servidor Firebird tamb\xE9m tem este arquivo aberto (" +
                                      std::to_string(remotas) +
                                      " conex\xE3o(\xF5"
                                      "es) pela rede). " +
                                      common::ExplicarBaseEmUso(settings.Database));
    }
    return conexao;
}

void VerificarEsquema(data::Connection& conexao, const AmbienteVerificacao& ambiente, Relatorio& relatorio) {
    const char* const item = "Esquema";
    // User tables only: system relations have RDB$SYSTEM_FLAG set, and a null flag counts as 0.
    const std::set<std::string> tabelas = Coluna(
        conexao,
        "select trim(RDB$RELATION_NAME) as T from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0", "T");
    const std::set<std::string> comColuna =
        Coluna(conexao,
               "select trim(RDB$RELATION_NAME) as T from RDB$RELATION_FIELDS where RDB$FIELD_NAME = "
               "'QRV_MODIFICACAO'",
               "T");
    // Tables with an active trigger whose source mentions QRV_MODIFICACAO; a null inactive flag
    // counts as active.
    const std::set<std::string> comGatilho = Coluna(
        conexao,
        "select trim(RDB$RELATION_NAME) as T from RDB$TRIGGERS where coalesce(RDB$TRIGGER_INACTIVE, 0) = 0 "
        "and RDB$TRIGGER_SOURCE containing 'QRV_MODIFICACAO'",
        "T");
    // True when the generator named by Geradora exists.
    const bool geradora =
        !Coluna(conexao,
                std::string(
                    "select trim(RDB$GENERATOR_NAME) as G from RDB$GENERATORS where RDB$GENERATOR_NAME = '") +
                    Geradora + "'",
                "G")
             .empty();

    std::vector<std::string> faltam, semColuna, semGatilho;
    for (const char* tabela : {"INTEGRACAO", "INTEGRACAO_TABELA", "PAR_GERAL"}) {
        if (!tabelas.count(tabela)) faltam.push_back(tabela);
    }
    if (!geradora) faltam.push_back(std::string("a geradora ") + Geradora);
    // Each entity goes into at most one list, for the first thing it lacks: the table, then its
    // column, then its trigger. For example, a table without the column is not checked for a
    // trigger.
    for (const auto& entidade : ambiente.Entidades) {
        if (!tabelas.count(entidade.Tabela))
            faltam.push_back(entidade.Tabela);
        else if (!comColuna.count(entidade.Tabela))
            semColuna.push_back(entidade.Tabela);
        else if (!comGatilho.count(entidade.Tabela))
            semGatilho.push_back(entidade.Tabela);
    }
    if (!faltam.empty())
        relatorio.Erro(item,
                       "faltam na base: " + Lista(faltam) +
                           ". Crie-as com o script do esquema da integra\xE7\xE3o antes do primeiro ciclo.");
    if (!semColuna.empty())
        relatorio.Erro(
            item, "sem a coluna QRV_MODIFICACAO: " + Lista(semColuna) +
                      ". Acrescente-a (ALTER TABLE <tabela> ADD QRV_MODIFICACAO TIMESTAMP) com o gatilho que "
                      "a preenche.");
    if (!semGatilho.empty())
        relatorio.Erro(
            item, "sem gatilho ativo que preencha QRV_MODIFICACAO: " + Lista(semGatilho) +
                      ". Sem ele nenhuma altera\xE7\xE3o dessas tabelas \xE9 enviada; crie-o ou ative-o.");
    // The single OK line comes only when all three lists are empty; each non-empty list has
    // already given its own ERRO line.
    if (faltam.empty() && semColuna.empty() && semGatilho.empty())
        relatorio.Ok(item, "as " + std::to_string(ambiente.Entidades.size()) +
                               " tabelas, INTEGRACAO, INTEGRACAO_TABELA, " + Geradora +
                               ", as colunas QRV_MODIFICACAO e os seus gatilhos");
}

void VerificarDireitos(data::Connection& conexao, const AmbienteVerificacao& ambiente, Relatorio& relatorio) {
    const char* const item = "Direitos";
    const Identidade eu = QuemSou(conexao);
    // An administrator holds every right, so the grant queries are skipped.
    if (eu.Administrador) {
        relatorio.Ok(item, "o usu\xE1rio " + eu.Usuario +
                               " administra a base: tem todos os direitos e v\xEA as outras conex\xF5"
                               "es");
        return;
    }

    // What the user, its role and everyone were granted, and what the user owns.
    std::map<std::string, std::set<char>> concedidos;
    {
        data::SqlQuery q(conexao, "verificacao");
        q.SetCommandText(
            "select trim(RDB$RELATION_NAME) as OBJETO, trim(RDB$PRIVILEGE) as DIREITO from "
            "RDB$USER_PRIVILEGES "
            "where trim(RDB$USER) in (current_user, current_role, 'PUBLIC')");
        q.Open();
        for (; !q.Eof(); q.Next()) {
            const std::string direito = q.FieldByName("DIREITO").AsString();
            if (!direito.empty()) concedidos[q.FieldByName("OBJETO").AsString()].insert(direito.front());
        }
        q.Close();
    }
    for (const std::string& proprio : Coluna(conexao,
                                             "select trim(RDB$RELATION_NAME) as O from RDB$RELATIONS where "
                                             "trim(RDB$OWNER_NAME) = current_user "
                                             "union select trim(RDB$GENERATOR_NAME) from RDB$GENERATORS "
                                             "where trim(RDB$OWNER_NAME) = current_user",
                                             "O")) {
        // Objects the user owns get every letter the checks below ask for, since an owner needs no
        // grant.
        for (const char direito : {'S', 'I', 'U', 'D', 'G'}) concedidos[proprio].insert(direito);
    }

    std::vector<std::string> faltam;
    // Indexing with [] adds an empty entry for an object never granted, which then lacks every
    // right. Each lacking right adds the GRANT statement to run.
    const auto exigir = [&](const std::string& objeto, char direito, const std::string& grant) {
        if (!concedidos[objeto].count(direito)) faltam.push_back(grant + " TO " + eu.Usuario + ";");
    };
    for (const std::string& tabela : TabelasLidas(ambiente)) exigir(tabela, 'S', "GRANT SELECT ON " + tabela);
    exigir("INTEGRACAO", 'I', "GRANT INSERT ON INTEGRACAO");
    exigir("INTEGRACAO_TABELA", 'I', "GRANT INSERT ON INTEGRACAO_TABELA");
    exigir("INTEGRACAO_TABELA", 'U', "GRANT UPDATE ON INTEGRACAO_TABELA");
    exigir("PAR_VENDA", 'U', "GRANT UPDATE ON PAR_VENDA");
    for (const char* venda : integration::TabelasVenda)
        exigir(venda, 'U', std::string("GRANT UPDATE ON ") + venda);
    // Usage on a generator is recorded in RDB$USER_PRIVILEGES with the letter G.
    exigir(Geradora, 'G', std::string("GRANT USAGE ON GENERATOR ") + Geradora);

    if (faltam.empty())
        relatorio.Ok(item, "o usu\xE1rio " + eu.Usuario + " tem os direitos que o ciclo usa");
    else
        relatorio.Erro(item, "faltam direitos ao usu\xE1rio " + eu.Usuario +
                                 "; execute como dono da base: " + Lista(faltam, " "));
    // Given to every user without administration, whatever rights were found.
    relatorio.Aviso(item, "o usu\xE1rio " + eu.Usuario +
                              " s\xF3 v\xEA as pr\xF3prias conex\xF5"
                              "es nas tabelas de monitoramento. Para ver as do ERP: GRANT RDB$ADMIN TO " +
                              eu.Usuario + "; e RoleName=RDB$ADMIN no database.ini.");
}

void VerificarIndices(data::Connection& conexao, const AmbienteVerificacao& ambiente, Relatorio& relatorio) {
    const char* const item = "\xCDndices";
    data::SqlQuery q(conexao, "verificacao");
    std::vector<std::string> comandos;
    // The table is the text before the first space. INTEGRACAO's index gets a fixed name, and
    // every other table's index is named QRVMOD_ followed by the table's name.
    for (const std::string& ausente : integration::IndicesAusentes(q, ambiente.Entidades)) {
        // "<TABLE> (<COLUMNS>)", as the cycle's warning names it.
        const std::string tabela = ausente.substr(0, ausente.find(' '));
        const std::string nome = tabela == "INTEGRACAO" ? "IDX_INTEGRACAO_TABELA_CODIGO" : "QRVMOD_" + tabela;
        comandos.push_back("CREATE INDEX " + nome + " ON " + ausente + ";");
    }
    std::vector<std::string> estatisticas;
    // Reuses the same query object for the statistics check.
    for (const std::string& indice : integration::IndicesSemEstatisticas(q))
        estatisticas.push_back("SET STATISTICS INDEX " + indice + ";");
    if (!comandos.empty())
        relatorio.Aviso(item, "faltam \xEDndices; sem eles cada ciclo l\xEA tabelas inteiras. Execute: " +
                                  Lista(comandos, " "));
    if (!estatisticas.empty())
        relatorio.Aviso(item,
                        "estat\xEDsticas desatualizadas em INTEGRACAO. Execute: " + Lista(estatisticas, " "));
    // Missing indexes and stale statistics give only AVISO lines: per the text above, a cycle
    // still runs without them but reads whole tables.
    if (comandos.empty() && estatisticas.empty())
        relatorio.Ok(item,
                     "os \xEDndices de QRV_MODIFICACAO e de INTEGRACAO existem, com estat\xEDsticas em dia");
}

}  // namespace quorvel::app
