// The closing sweep marks exactly the sales documents that three plain updates, each reading the
// whole sales history, marked before it (kept here as the reference), and nothing else.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "integration/sales_remarking.h"
#include "tests/support/fresh_database.h"

namespace quorvel::integration {
namespace {

using test_support::FreshDatabase;

// clang-format off
const char* const Referencia[] = {
    "update pedvenda set QRV_MODIFICACAO = 'now' where codpedvenda in (SELECT PEDVENDA.CODPEDVENDA FROM "
    "PEDVENDA_ITEM INNER JOIN PEDVENDA ON (PEDVENDA_ITEM.CODPEDVENDA = PEDVENDA.CODPEDVENDA) WHERE "
    "(PEDVENDA.PEDV_STATUS = 'Faturado') AND (PEDVENDA.PEDV_DATA_ENTRADA >= '19.02.2024') AND ((select count(*) "
    "from integracao where tabela = 'PEDVENDA_ITEM' and integracao.codigo = PEDVENDA_ITEM.codpedvendaitem) = 0)) ",
    "update PEDVENDA_ITEM set QRV_MODIFICACAO = 'now' where codpedvendaitem in (SELECT PEDVENDA_ITEM.codpedvendaitem "
    "FROM PEDVENDA_ITEM INNER JOIN PEDVENDA ON (PEDVENDA_ITEM.CODPEDVENDA = PEDVENDA.CODPEDVENDA) WHERE "
    "(PEDVENDA.PEDV_STATUS = 'Faturado') AND (PEDVENDA.PEDV_DATA_ENTRADA >= '19.02.2024') AND ( (select count(*) "
    "from integracao where tabela = 'PEDVENDA_ITEM' and integracao.codigo = PEDVENDA_ITEM.codpedvendaitem) = 0)) ",
    "update pedvenda_fechamento set QRV_MODIFICACAO = 'now' where codpedvenda in (SELECT PEDVENDA_ITEM.codpedvenda "
    "FROM PEDVENDA_ITEM INNER JOIN PEDVENDA ON (PEDVENDA_ITEM.CODPEDVENDA = PEDVENDA.CODPEDVENDA) WHERE "
    "(PEDVENDA.PEDV_STATUS = 'Faturado') AND (PEDVENDA.PEDV_DATA_ENTRADA >= '19.02.2024') AND ((select count(*) "
    "from integracao where tabela = 'PEDVENDA_ITEM' and integracao.codigo = PEDVENDA_ITEM.codpedvendaitem) = 0)) ",
};

// 240 orders: every status (NULL included) against entry dates on both sides of 19/02/2024 (NULL
// included), with 0 to 3 items and 0 to 2 closings. Each item is unmapped, mapped once, mapped
// twice, mapped with a NULL identifier, or mapped only under another table's name. Besides: a
// mapping with a NULL code, items and closings of an order that does not exist or of no order.
// Every row carries the same old modification time.
const char* const Historico =
    "EXECUTE BLOCK AS "
    "DECLARE C INTEGER = 0; DECLARE K INTEGER; DECLARE P INTEGER; DECLARE I INTEGER; "
    "BEGIN "
    "RDB$SET_CONTEXT('USER_SESSION', 'QRV_KEEP', '1'); "
    "WHILE (C < 240) DO BEGIN "
    "  P = C + 1; "
    "  INSERT INTO PEDVENDA (CODPEDVENDA, PEDV_STATUS, PEDV_DATA_ENTRADA, QRV_MODIFICACAO) VALUES (:P, "
    "    DECODE(MOD(:C, 4), 0, 'Faturado', 1, 'Aberto', 2, 'Cancelado', NULL), "
    "    DECODE(MOD(:C, 5), 0, '18.02.2024', 1, '19.02.2024', 2, '20.02.2024', 3, '01.01.2024', NULL), "
    "    '01.01.2020 00:00:00'); "
    "  K = 0; "
    "  WHILE (K < MOD(C / 20, 4)) DO BEGIN "
    "    I = P * 10 + K; "
    "    INSERT INTO PEDVENDA_ITEM (CODPEDVENDAITEM, CODPEDVENDA, QRV_MODIFICACAO) VALUES (:I, :P, '01.01.2020 00:00:00'); "
    "    IF (MOD(C + K, 5) IN (1, 2)) THEN INSERT INTO INTEGRACAO (TABELA, CODIGO, ID) VALUES ('PEDVENDA_ITEM', :I, :I); "
    "    IF (MOD(C + K, 5) = 2) THEN INSERT INTO INTEGRACAO (TABELA, CODIGO, ID) VALUES ('PEDVENDA_ITEM', :I, :I + 1); "
    "    IF (MOD(C + K, 5) = 3) THEN INSERT INTO INTEGRACAO (TABELA, CODIGO, ID) VALUES ('PEDVENDA_ITEM', :I, NULL); "
    "    IF (MOD(C + K, 5) = 4) THEN INSERT INTO INTEGRACAO (TABELA, CODIGO, ID) VALUES ('PEDVENDA', :I, :I); "
    "    K = K + 1; "
    "  END "
    "  K = 0; "
    "  WHILE (K < C / 80) DO BEGIN "
    "    INSERT INTO PEDVENDA_FECHAMENTO (CODPEDVENDFECHAMENTO, CODPEDVENDA, QRV_MODIFICACAO) "
    "      VALUES (:P * 10 + :K, :P, '01.01.2020 00:00:00'); "
    "    K = K + 1; "
    "  END "
    "  C = C + 1; "
    "END "
    "INSERT INTO INTEGRACAO (TABELA, CODIGO, ID) VALUES ('PEDVENDA_ITEM', NULL, 1); "
    "INSERT INTO PEDVENDA_ITEM (CODPEDVENDAITEM, CODPEDVENDA, QRV_MODIFICACAO) VALUES (90001, 9999, '01.01.2020 00:00:00'); "
    "INSERT INTO PEDVENDA_ITEM (CODPEDVENDAITEM, CODPEDVENDA, QRV_MODIFICACAO) VALUES (90002, NULL, '01.01.2020 00:00:00'); "
    "INSERT INTO PEDVENDA_FECHAMENTO (CODPEDVENDFECHAMENTO, CODPEDVENDA, QRV_MODIFICACAO) VALUES (90003, NULL, '01.01.2020 00:00:00'); "
    "RDB$SET_CONTEXT('USER_SESSION', 'QRV_KEEP', NULL); "
    "END";
// clang-format on

struct Marcados {
    std::set<std::string> pedidos, itens, fechamentos;
};

std::set<std::string> Chaves(FreshDatabase& db, const std::string& chave, const std::string& tabela) {
    std::set<std::string> chaves;
    for (const auto& linha :
         db.Query("select " + chave + " from " + tabela + " where QRV_MODIFICACAO <> '01.01.2020 00:00:00'"))
        chaves.insert(linha.at(0));
    return chaves;
}

Marcados LerMarcados(FreshDatabase& db) {
    return {Chaves(db, "CODPEDVENDA", "PEDVENDA"), Chaves(db, "CODPEDVENDAITEM", "PEDVENDA_ITEM"),
            Chaves(db, "CODPEDVENDFECHAMENTO", "PEDVENDA_FECHAMENTO")};
}

TEST(SalesSweep, MarksTheSameDocumentsAsTheStatementsReadingTheWholeHistory) {
    FreshDatabase antes;
    FreshDatabase agora;
    antes.Execute(Historico);
    agora.Execute(Historico);

    for (const char* comando : Referencia) antes.Execute(comando);
    const Marcados esperados = LerMarcados(antes);
    // The history holds documents of every kind on both sides.
    ASSERT_FALSE(esperados.pedidos.empty());
    ASSERT_FALSE(esperados.itens.empty());
    ASSERT_FALSE(esperados.fechamentos.empty());
    ASSERT_LT(esperados.pedidos.size(), 240u);

    std::set<std::string> previstos;
    for (const auto& linha : agora.Query(SelectItensRemarcados(""))) previstos.insert(linha.at(0));
    agora.Execute(ComandoRemarcacaoVenda());
    const Marcados marcados = LerMarcados(agora);
    EXPECT_EQ(marcados.pedidos, esperados.pedidos);
    EXPECT_EQ(marcados.itens, esperados.itens);
    EXPECT_EQ(marcados.fechamentos, esperados.fechamentos);
    // What --dry-run and --explain read is what the sweep marks.
    EXPECT_EQ(previstos, esperados.itens);
}

}  // namespace
}  // namespace quorvel::integration
