/*
 * Keeps a journal of records created at the service whose mapping row in INTEGRACAO may not be
 * written yet, so that a cycle that ends or fails between the creation and its mapping can repair
 * or report it. AnotarCriacao journals a creation with no identifier, and MapearCriacao writes the
 * mapping once the identifier is known. When that write fails, MapearCriacao keeps the identifier
 * in the journal and in criacoesEmVoo_, and GravarMapeamentosGuardados retries it after later
 * successes. ConcluirCriacoesDoPasso rewrites the journal with only the answered, still unmapped
 * creations. At the next cycle's start, RetomarCriacoes writes the mappings the journal holds,
 * logs unanswered creations as possible duplicates, and empties the journal.
 */
#include <algorithm>
#include <chrono>
#include <ctime>

#include "data/database_error.h"
#include "integration/dm_integracao.h"
#include "integration/engine_text.h"

namespace quorvel::integration {

namespace {

// Seconds since the epoch; this is the sending time stored with each journalled creation.
std::int64_t Agora() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Turns the stored seconds back into local calendar time for the duplicate warning. The fraction
// is always 0.
common::DateTime HoraLocal(std::int64_t segundos) {
    const std::time_t t = static_cast<std::time_t>(segundos);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
}

// Sets the flag so that the next cycle first closes the connection and attaches anew. It then
// builds the failure that ends this cycle.
FalhaDoCiclo SemDireitoDeMapear(bool& reconectar) {
    reconectar = true;
    return FalhaDoCiclo(
        "O usu\xE1rio do banco de dados n\xE3o tem permiss\xE3o de INSERT na tabela INTEGRACAO: os "
        "registros criados no Balcora n\xE3o podem ser mapeados, e o ciclo para antes de criar outros. "
        "Conceda a permiss\xE3o (GRANT INSERT ON INTEGRACAO TO <usu\xE1rio do database.ini>); o "
        "pr\xF3ximo ciclo grava primeiro os mapeamentos guardados.");
}

// Captures `tabela` by reference, so the predicate is only valid while the caller's string lives.
auto MesmaCriacao(const std::string& tabela, std::int32_t chave) {
    return [&tabela, chave](const CriacaoPendente& c) { return c.Tabela == tabela && c.Chave == chave; };
}

}  // namespace

// Runs on the shared sqlVariant slot and closes it again, so no read stays open between calls.
bool TdmIntegracao::Mapeado(const std::string& tabela, std::int32_t chave) {
    data::SqlQuery& q = dmAcesso_.sqlVariant;
    q.Close();
    q.SetCommandText("select count(*) as QTDE from INTEGRACAO where TABELA = " + QuotarSql(tabela) +
                     " and CODIGO = " + std::to_string(chave));
    q.Open();
    const bool mapeado = q.FieldByName("QTDE").AsInteger() > 0;
    q.Close();
    return mapeado;
}

void TdmIntegracao::RetomarCriacoes(LogSink& log) {
    // Starts each cycle with no creation in flight and no journal. When DiarioCriacoes is empty,
    // diario_ stays null and the other methods journal nothing.
    criacoesEmVoo_.clear();
    diario_.reset();
    if (DiarioCriacoes.empty()) return;
    diario_ = std::make_unique<CreationJournal>(DiarioCriacoes);
    std::vector<CriacaoPendente> deixadas;
    try {
        deixadas = diario_->Ler();
    } catch (const common::Exception& erro) {
        log.AddLine(LinhaLog("Aviso: " + erro.Message() +
                             "; as poss\xEDveis duplicidades no Balcora de um envio interrompido n\xE3o "
                             "podem ser apontadas"));
        // An unreadable journal is emptied, so the next cycle does not warn about it again.
        diario_->Substituir({});
        return;
    }
    if (deixadas.empty()) return;

    // Per table in the cycle's order, then by key.
    const auto posicao = [this](const std::string& tabela) {
        // A table missing from entidades_ gets position entidades_.size(). For example, with two
        // entities, table C gets 2, so it sorts after both, by name and then by key.
        return std::find_if(entidades_.begin(), entidades_.end(),
                            [&](const EntityDescriptor& e) { return e.Tabela == tabela; }) -
               entidades_.begin();
    };
    std::sort(deixadas.begin(), deixadas.end(), [&](const CriacaoPendente& a, const CriacaoPendente& b) {
        const auto pa = posicao(a.Tabela), pb = posicao(b.Tabela);
        return pa != pb ? pa < pb : a.Tabela != b.Tabela ? a.Tabela < b.Tabela : a.Chave < b.Chave;
    });
    // The mapping rows first: should one still be refused, the journal stays whole and nothing
    // has been named yet.
    for (const CriacaoPendente& c : deixadas) {
        // A creation with an identifier was answered. Its mapping is written only if still
        // missing, so repeating this loop adds no second row.
        if (!c.Id || Mapeado(c.Tabela, c.Chave)) continue;
        try {
            GravarIntegracao(c.Tabela, c.Chave, *c.Id);
        } catch (const data::PermissionDenied&) {
            // Thrown before Substituir, so the journal keeps every entry and the next cycle tries
            // again.
            throw SemDireitoDeMapear(reconectar_);
        }
        log.AddLine(LinhaLog("Mapeamento gravado do registro j\xE1 criado no Balcora: " + c.Tabela + " " +
                             std::to_string(c.Chave) + " (id " + std::to_string(*c.Id) + ")"));
    }
    std::vector<CriacaoPendente> duplicidades;
    for (const CriacaoPendente& c : deixadas) {
        // No identifier and no mapping means the request went out and its answer was never
        // recorded, so the service may hold a record with no local mapping.
        if (c.Id || Mapeado(c.Tabela, c.Chave)) continue;
        log.AddLine(LinhaLog("Poss\xEDvel duplicidade no Balcora: " + c.Tabela + " " +
                             std::to_string(c.Chave) + " (envio interrompido em " +
                             DataHoraSistema(HoraLocal(c.EnviadaEm)) + ")"));
        duplicidades.push_back(c);
    }
    log.Repaint();
    if (!duplicidades.empty() && AoNomearDuplicidades) AoNomearDuplicidades(duplicidades);
    // Reached only when every stored mapping was written, so no journalled creation is lost.
    diario_->Substituir({});
}

void TdmIntegracao::AnotarCriacao(const std::string& tabela, const data::Field& chave) {
    if (!diario_) return;
    std::int32_t codigo = 0;
    try {
        codigo = chave.AsInteger();
    } catch (const common::Exception&) {
        // A key that fails to convert is never journalled.
        return;  // a key that is no integer can have no mapping: its row fails before any request
    }
    // The identifier stays empty until MapearCriacao records the service's answer.
    CriacaoPendente c{tabela, codigo, Agora(), std::nullopt};
    diario_->Acrescentar(c);
    criacoesEmVoo_.push_back(std::move(c));
}

void TdmIntegracao::MapearCriacao(const std::string& tabela, std::int32_t chave, std::int32_t id) {
    // Appends the answered creation to the journal and updates, or adds, its in-memory entry. This
    // lets a later retry or the next cycle write the mapping.
    const auto guardar = [&] {
        if (!diario_) return;
        const auto emVoo =
            std::find_if(criacoesEmVoo_.begin(), criacoesEmVoo_.end(), MesmaCriacao(tabela, chave));
        CriacaoPendente c =
            emVoo != criacoesEmVoo_.end() ? *emVoo : CriacaoPendente{tabela, chave, Agora(), std::nullopt};
        c.Id = id;
        diario_->Acrescentar(c);
        if (emVoo != criacoesEmVoo_.end())
            *emVoo = std::move(c);
        else
            criacoesEmVoo_.push_back(std::move(c));
    };
    try {
        GravarIntegracao(tabela, chave, id);
    } catch (const data::PermissionDenied&) {
        guardar();
        throw SemDireitoDeMapear(reconectar_);
    } catch (const common::Exception&) {
        guardar();
        throw;
    }
    // After a successful write, older stored mappings are retried, since the database may accept
    // them now.
    std::erase_if(criacoesEmVoo_, MesmaCriacao(tabela, chave));
    GravarMapeamentosGuardados();
}

void TdmIntegracao::GravarMapeamentosGuardados() {
    for (auto c = criacoesEmVoo_.begin(); c != criacoesEmVoo_.end();) {
        if (!c->Id) {
            ++c;
            continue;
        }
        try {
            GravarIntegracao(c->Tabela, c->Chave, *c->Id);
        } catch (const common::Exception&) {
            ++c;  // kept for a later row or the next cycle
            continue;
        }
        // Only a written mapping leaves the list; failures stay for a later row or cycle.
        c = criacoesEmVoo_.erase(c);
    }
}

void TdmIntegracao::ConcluirCriacoesDoPasso() {
    if (!diario_) return;
    // A creation without an answered identifier is done: mapped, refused by the service, or never
    // sent (a row read ahead of a stop).
    std::erase_if(criacoesEmVoo_, [](const CriacaoPendente& c) { return !c.Id; });
    diario_->Substituir(criacoesEmVoo_);
}

}  // namespace quorvel::integration
