/*
 * Plays simulated cash terminals and one back-office writer against the ERP database, each on its
 * own Attachment. A Terminal draws from its own mt19937 to choose a task each round: an order, a
 * reprice or a new person. On ServerError it rolls back, then either counts a lock conflict or
 * drops the attachment so that the next round attaches again. Connect and Plan are shared
 * read-only. The stop flag is polled by Pause and by every loop, and the atomic Tally is updated
 * by all threads. PlayBackOffice holds one update on the last product for a long stretch each
 * round.
 */
#include "tools/erp-terminals/terminal.h"

#include <chrono>
#include <iostream>
#include <memory>
#include <random>
#include <thread>

#include "tools/erp-terminals/attachment.h"

namespace quorvel::terminals {
namespace {

using std::to_string;

// Each terminal draws its keys from a range of its own, far above the sample's.
constexpr long long KeyRange = 1000000;
long long OrderKey(int terminal, long n) {
    // Terminal 2's fifth order gets 10,000,000 + 2,000,000 + 5 = 12,000,005. Keys within a
    // terminal stay distinct while n is below KeyRange.
    return 10 * KeyRange + terminal * KeyRange + n;
}
long long ItemKey(int terminal, long n) {
    return 30 * KeyRange + terminal * KeyRange + n;
}
long long ClosingKey(int terminal, long n) {
    return 50 * KeyRange + terminal * KeyRange + n;
}
long long PersonKey(int terminal, long n) {
    return 70 * KeyRange + terminal * KeyRange + n;
}

// The popular products every terminal reprices, so that terminals wait on each other's rows.
constexpr int HotProducts = 5;

// Sleeps in short slices; false once stop is set (the caller then ends its work at once).
bool Pause(std::chrono::milliseconds length, const std::atomic<bool>& stop) {
    // The clock is checked every 50 ms, so stop is noticed about that fast. A zero length returns
    // !stop at once.
    const auto end = std::chrono::steady_clock::now() + length;
    while (std::chrono::steady_clock::now() < end) {
        if (stop) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return !stop;
}

class Terminal {
public:
    Terminal(const Connect& connect, const Plan& plan, int number, unsigned seed,
             const std::atomic<bool>& stop, Tally& tally)
        : connect_(connect), plan_(plan), number_(number), random_(seed), stop_(stop), tally_(tally) {}

    void Play() {
        while (!stop_) {
            // When attaching fails, Attached has already paused for a second, so the loop simply
            // retries.
            if (!Attached()) continue;
            // Draws 0–54 place an order (55%), 55–84 reprice (30%), and 85–99 register a person
            // (15%).
            const int choice = Draw(0, 99);
            try {
                if (choice < 55)
                    Order();
                else if (choice < 85)
                    Reprice();
                else
                    RegisterPerson();
            } catch (const ServerError& error) {
                // Rollback never throws, so this also clears the transaction of an attachment the
                // server no longer holds.
                db_->Rollback();
                if (error.LockConflict) {
                    ++tally_.LockConflicts;
                } else {
                    // Most likely the server went away: attach anew.
                    std::cerr << "terminal " << number_ << ": " << error.what() << "\n";
                    ++tally_.Failures;
                    // Resetting runs the Attachment destructor, and the next round's Attached call
                    // opens a new attachment.
                    db_.reset();
                }
            }
            Pause(std::chrono::milliseconds(Draw(100, 1500)), stop_);
        }
    }

private:
    // Both bounds are inclusive. Every draw advances the one engine, so the same seed gives the
    // same sequence of choices.
    int Draw(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    bool Attached() {
        if (db_) return true;
        try {
            db_ = std::make_unique<Attachment>(connect_.Database, connect_.User, connect_.Password);
            // Only attachments after the first successful one count as reattachments.
            if (everAttached_) ++tally_.Reattachments;
            everAttached_ = true;
            return true;
        } catch (const ServerError& error) {
            std::cerr << "terminal " << number_ << ": " << error.what() << "\n";
            Pause(std::chrono::seconds(1), stop_);
            return false;
        }
    }

    void End(bool commit) {
        if (commit) {
            db_->Commit();
            ++tally_.Committed;
        } else {
            db_->Rollback();
            ++tally_.RolledBack;
        }
    }

    // An order taken at a table: items added over a while in the one transaction (some kept by
    // commit retaining on the way), then invoiced and paid; one in ten is abandoned and rolled back.
    void Order() {
        const long long order = OrderKey(number_, ++orders_);
        // One order in four has no person (NULL). The others take a person from 1 to Products,
        // which Plan says exist.
        const int person = Draw(0, 3) == 0 ? 0 : Draw(1, plan_.Products);
        db_->Begin(10);
        db_->Execute(
            "INSERT INTO PEDVENDA (CODPEDVENDA, CODPESSOA, PEDV_TIPOPRECO, PEDV_DATA_ENTRADA, PEDV_STATUS, "
            "PEDV_DESC_VLR, PEDV_TOTAL_PRODUTOS, CODFORMAPAGAMENTO, CODVENDEDOR, PEDV_TOTAL_PEDIDO, "
            "PEDV_ENTREGA, "
            "PEDV_TIPO, PEDV_USUARIO, PEDV_VLRSERVICO, PEDV_NR_PEDIDO, PEDV_HORA_PEDIDO, CODEMPRESA, "
            "CODPARGERAL, "
            "CODCENTCUSTO, CODMOEDA) VALUES (" +
            to_string(order) + ", " + (person == 0 ? std::string("NULL") : to_string(person)) +
            ", 1, CURRENT_DATE, 'Aberto', 0, 0, 1, " + to_string(number_ % 4 + 1) +
            ", 0, 'N', 'Mesa', 'CAIXA" + to_string(number_) + "', 0, " + to_string(order % KeyRange) +
            ", CURRENT_TIME, 1, 1, 2, 1)");
        const int items = Draw(1, 6);
        for (int i = 0; i < items; ++i) {
            // Each pause lasts at most OrderSeconds * 1000 / items ms, so all pauses together stay
            // within OrderSeconds. For example, 20 s and 4 items allow up to 5000 ms per item.
            Pause(std::chrono::milliseconds(Draw(0, plan_.OrderSeconds * 1000 / items)), stop_);
            // The range stops at Products - 1, so the last product, which the back office updates,
            // is never used.
            const int product = Draw(1, plan_.Products - 1);
            const int quantity = Draw(1, 3);
            // The INSERT ... SELECT copies the product's current price as the unit price. A
            // product row that does not exist would insert nothing.
            db_->Execute(
                "INSERT INTO PEDVENDA_ITEM (CODPEDVENDAITEM, CODPEDVENDA, CODPRODUTO, PEDI_TIPOPRECO, "
                "PEDI_QTDE, "
                "PEDI_DESCVLR, PEDI_VLRUNIT, PEDI_QTDE_FAT, PEDI_CUSTO_PRODUTO, PEDI_TOTAL_DESCONTO, "
                "CODCONTROLE, "
                "PEDI_STATUS, CODPESSOA, QRV_REVISAO, CODEMPRESA, CODVENDEDOR) SELECT " +
                to_string(ItemKey(number_, ++items_)) + ", " + to_string(order) + ", CODPRODUTO, 1, " +
                to_string(quantity) + ", 0, PRO_PRECO01, " + to_string(quantity) +
                ", PRO_PRECO01 * 0.4, 0, 1, 'Entregue', " +
                (person == 0 ? std::string("NULL") : to_string(person)) +
                ", 0, 1, 1 FROM PRODUTO WHERE CODPRODUTO = " + to_string(product));
            if (Draw(0, 3) == 0) {
                // Commit retaining makes the items added so far permanent. A later abandon then
                // rolls back only what came after it.
                db_->CommitRetaining();
                ++tally_.CommitsRetaining;
            }
        }
        // One order in ten is abandoned here: it is rolled back and counted as RolledBack.
        if (Draw(0, 9) == 0) return End(false);
        db_->Execute(
            "UPDATE PEDVENDA SET PEDV_STATUS = 'Faturado', PEDV_DATA_FATURAMENTO = CURRENT_DATE, "
            "PEDV_TOTAL_PRODUTOS = COALESCE((SELECT SUM(PEDI_QTDE * PEDI_VLRUNIT) FROM PEDVENDA_ITEM I "
            "WHERE I.CODPEDVENDA = PEDVENDA.CODPEDVENDA), 0) WHERE CODPEDVENDA = " +
            to_string(order));
        // The service charge is 10% and the total is 110% of the products. For example, 45.50
        // gives a service charge of 4.55 and a total of 50.05.
        db_->Execute(
            "UPDATE PEDVENDA SET PEDV_VLRSERVICO = ROUND(PEDV_TOTAL_PRODUTOS * 0.1, 2), "
            "PEDV_TOTAL_PEDIDO = ROUND(PEDV_TOTAL_PRODUTOS * 1.1, 2) WHERE CODPEDVENDA = " +
            to_string(order));
        // Paid in cash, or half in cash and half by card.
        const bool split = Draw(0, 3) == 0;
        // A split payment writes two rows, with CODMOEDA 1 and 2, each for half the total rounded
        // to cents. For example, 50.10 gives 25.05 each.
        for (int part = 0; part < (split ? 2 : 1); ++part) {
            db_->Execute(
                "INSERT INTO PEDVENDA_FECHAMENTO (CODPEDVENDFECHAMENTO, CODPEDVENDA, CODMOEDA, PEDF_VLR, "
                "CODCAIXAABERTURA, PEDF_QTDE, QRV_REVISAO, CODEMPRESA, PEDF_USUARIO, PEDF_TROCO) SELECT " +
                to_string(ClosingKey(number_, ++closings_)) + ", CODPEDVENDA, " + to_string(part + 1) + ", " +
                (split ? "ROUND(PEDV_TOTAL_PEDIDO / 2, 2)" : "PEDV_TOTAL_PEDIDO") +
                ", 1, 1, 0, 1, PEDV_USUARIO, 0 FROM PEDVENDA WHERE CODPEDVENDA = " + to_string(order));
        }
        End(true);
    }

    // A new price and description on a product, most often a popular one, held for a moment
    // before the manager confirms (or, one time in five, cancels).
    void Reprice() {
        // Half the time the product is one of the hot products 1..5. Otherwise it is one from 6 to
        // Products - 1.
        const int product =
            Draw(0, 1) == 0 ? Draw(1, HotProducts) : Draw(HotProducts + 1, plan_.Products - 1);
        db_->Begin(5);
        // The price is scaled by a draw from 90 to 115 percent, so 10.00 at 105 becomes 10.50. The
        // row stays locked until End.
        db_->Execute("UPDATE PRODUTO SET PRO_PRECO01 = ROUND(PRO_PRECO01 * " + to_string(Draw(90, 115)) +
                     " / 100.0, 2), PRO_DESCRICAO = 'Prato " + to_string(product) + " do caixa " +
                     to_string(number_) + " n\xBA " + to_string(++reprices_) +
                     "' WHERE CODPRODUTO = " + to_string(product));
        // During this pause other terminals repricing the same product wait, for up to their own
        // lock timeout.
        Pause(std::chrono::milliseconds(Draw(0, 3000)), stop_);
        // Four times in five the change is committed; otherwise it is rolled back.
        End(Draw(0, 4) != 0);
    }

    void RegisterPerson() {
        const long long person = PersonKey(number_, ++persons_);
        db_->Begin(10);
        db_->Execute(
            "INSERT INTO PESSOA (CODPESSOA, PES_TIPO_PESSOA, PES_NOME, PES_CPFCNPJ, PES_CIDADE, PES_UF, "
            "PES_EMAIL, "
            "PES_CLASS_CLI, PES_CLASS_FOR, PES_ATIVO, PES_CONSUMIDOR_FINAL, PES_DATA) VALUES (" +
            to_string(person) + ", 'F', 'Cliente Jo\xE3o " + to_string(person) + "', '" +
            to_string(10000000000LL + person) + "', 'S\xE3o Paulo', 'SP', 'cliente" + to_string(person) +
            "@exemplo.com.br', 'S', 'N', 'S', 'S', CURRENT_DATE)");
        // Nine new persons in ten are committed; the tenth is rolled back.
        End(Draw(0, 9) != 0);
    }

    const Connect& connect_;
    const Plan& plan_;
    const int number_;
    std::mt19937 random_;
    const std::atomic<bool>& stop_;
    Tally& tally_;
    std::unique_ptr<Attachment> db_;
    bool everAttached_ = false;
    long orders_ = 0, items_ = 0, closings_ = 0, persons_ = 0, reprices_ = 0;
};

}  // namespace

void PlayTerminal(const Connect& connect, const Plan& plan, int terminal, unsigned seed,
                  const std::atomic<bool>& stop, Tally& tally) {
    Terminal(connect, plan, terminal, seed, stop, tally).Play();
}

void PlayBackOffice(const Connect& connect, const Plan& plan, int holdSeconds, const std::atomic<bool>& stop,
                    Tally& tally) {
    // The last product is the back office's alone.
    int round = 0;
    while (!stop) {
        try {
            // A ServerError from attaching or from any step leaves this scope. The Attachment
            // destructor then rolls back an open transaction and detaches before the outer loop
            // tries again.
            Attachment db(connect.Database, connect.User, connect.Password);
            while (!stop) {
                db.Begin(10);
                db.Execute("UPDATE PRODUTO SET PRO_DESCRICAO = 'Revis\xE3o do escrit\xF3rio " +
                           to_string(++round) + "' WHERE CODPRODUTO = " + to_string(plan.Products));
                // The update holds the last product's row for holdSeconds. On stop the pause ends
                // early and the commit below still runs.
                Pause(std::chrono::seconds(holdSeconds), stop);
                db.Commit();
                ++tally.Committed;
            }
        } catch (const ServerError&) {
            ++tally.Failures;
            // Failures of the back office are counted, but no message is printed for them.
            Pause(std::chrono::seconds(1), stop);
        }
    }
}

}  // namespace quorvel::terminals
